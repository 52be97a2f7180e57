#pragma once
// Stand-ins for Hyprland's sockets. FakeHyprland, the request socket: one command per connection,
// answered from a table, then the end of the stream; or, silent, no answer at all. Serves
// `connections` connections, or until it is dropped; the table may change meanwhile, and a hook
// runs before each answer. FakeHyprlandEvents, the event socket: sends
// each line it is given to every listener it has accepted.
#include <sys/socket.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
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

  void set_answer(const std::string& command, const std::string& answer) {
    std::lock_guard lock(mutex_);
    answers_[command] = answer;
  }
  void before_answering(std::function<void(const std::string& command)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
  }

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
      std::lock_guard lock(mutex_);
      if (hook_) hook_(commands_.back());
      const std::string& answer = answers_[commands_.back()];
      (void)::send(client.get(), answer.data(), answer.size(), MSG_NOSIGNAL);
    }
  }

  std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::function<void(const std::string&)> hook_;
  std::size_t connections_;
  bool silent_;
  util::UniqueFd listener_;
  std::vector<std::string> commands_;
  std::jthread thread_;
};

class FakeHyprlandEvents {
 public:
  explicit FakeHyprlandEvents(const std::filesystem::path& path) : path_(path) {
    std::filesystem::create_directories(path.parent_path());
    listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener_.get(), 4), 0);
    thread_ = std::jthread([this] {
      for (;;) {
        util::UniqueFd client(::accept(listener_.get(), nullptr, nullptr));
        if (!client.valid()) return;
        std::lock_guard lock(mutex_);
        listeners_.push_back(std::move(client));
      }
    });
  }
  ~FakeHyprlandEvents() {
    ::shutdown(listener_.get(), SHUT_RDWR);
    thread_.join();
    std::filesystem::remove(path_);
  }

  std::size_t listeners() {
    std::lock_guard lock(mutex_);
    return listeners_.size();
  }
  void send(const std::string& text) {
    std::lock_guard lock(mutex_);
    for (const auto& listener : listeners_)
      (void)::send(listener.get(), text.data(), text.size(), MSG_NOSIGNAL);
  }
  // Ends every connection, as Hyprland does when it stops.
  void hang_up() {
    std::lock_guard lock(mutex_);
    listeners_.clear();
  }

 private:
  std::filesystem::path path_;
  util::UniqueFd listener_;
  std::mutex mutex_;
  std::vector<util::UniqueFd> listeners_;
  std::jthread thread_;
};

}  // namespace support
