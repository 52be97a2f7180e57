#pragma once
// A stand-in for Hyprland's request socket: one command per connection, answered from a table,
// then the end of the stream; or, silent, no answer at all. Serves `connections` connections, or
// until it is dropped.
#include <sys/socket.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "util/unique_fd.h"

namespace support {

class FakeHyprland {
 public:
  enum class Mode { answer, silent };
  FakeHyprland(const std::filesystem::path& path, std::map<std::string, std::string> answers,
               std::size_t connections = SIZE_MAX, Mode mode = Mode::answer)
      : answers_(std::move(answers)), connections_(connections), silent_(mode == Mode::silent) {
    std::filesystem::create_directories(path.parent_path());
    listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener_.get(), 4), 0);
    thread_ = std::jthread([this] { serve(); });
  }
  ~FakeHyprland() { ::shutdown(listener_.get(), SHUT_RDWR); }

  // The commands asked, once it has served its connections.
  std::vector<std::string> commands() {
    thread_.join();
    return commands_;
  }

 private:
  void serve() {
    for (std::size_t served = 0; served < connections_; ++served) {
      util::UniqueFd client(::accept(listener_.get(), nullptr, nullptr));
      if (!client.valid()) return;
      char command[256];
      const ssize_t got = ::recv(client.get(), command, sizeof command, 0);
      if (got <= 0) return;
      commands_.emplace_back(command, static_cast<std::size_t>(got));
      if (silent_) {
        char ignored;
        (void)::recv(client.get(), &ignored, 1, 0);  // until the asker gives up
        return;
      }
      const std::string& answer = answers_[commands_.back()];
      (void)::send(client.get(), answer.data(), answer.size(), MSG_NOSIGNAL);
    }
  }

  std::map<std::string, std::string> answers_;
  std::size_t connections_;
  bool silent_;
  util::UniqueFd listener_;
  std::vector<std::string> commands_;
  std::jthread thread_;
};

}  // namespace support
