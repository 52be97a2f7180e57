#include "platform/show_request.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <fstream>
#include <mutex>
#include <vector>

#include "support/temp_dir.h"
#include "util/unique_fd.h"

namespace {

struct Listening {
  support::TempDir dir;
  std::filesystem::path app_dir = dir.path() / "share" / "com.halvoric.vemtotracking";
  mutable std::mutex mutex;
  std::vector<std::string> tokens;  // one per show, empty when none came
  std::unique_ptr<platform::ShowRequestListener> listener;

  Listening() {
    std::filesystem::create_directories(app_dir.parent_path());
    // A socket file left by a process that was killed does not stand in the way.
    std::ofstream(platform::show_socket_path(app_dir)) << "stale";
    auto started = platform::ShowRequestListener::start(app_dir, [this](std::string token) {
      std::lock_guard lock(mutex);
      tokens.push_back(std::move(token));
    });
    EXPECT_TRUE(started) << started.error();
    if (started) listener = std::move(*started);
  }

  // Sends `bytes` as another client would; returns what came back.
  std::string exchange(std::string_view bytes) const {
    util::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    const auto path = platform::show_socket_path(app_dir).native();
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return "refused";
    (void)!::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(fd.get(), SHUT_WR);
    char buffer[16];
    const ssize_t n = ::recv(fd.get(), buffer, sizeof(buffer), 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
  }

  std::vector<std::string> shown() const {
    std::lock_guard lock(mutex);
    return tokens;
  }
};

TEST(ShowRequest, ASecondStartReachesTheOwnerThroughAPrivateSocketBesideTheLock) {
  Listening owner;
  const auto socket = owner.dir.path() / "share" / "com.halvoric.vemtotracking.show";
  EXPECT_EQ(platform::show_socket_path(owner.app_dir / ""), socket);
  struct stat info {};
  ASSERT_EQ(::stat(socket.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  auto asked = platform::ask_owner_to_show(owner.app_dir);
  EXPECT_TRUE(asked) << asked.error();
  EXPECT_EQ(owner.shown(), std::vector<std::string>{""});

  owner.listener.reset();
  EXPECT_FALSE(std::filesystem::exists(socket)) << "the socket goes with its owner";
}

TEST(ShowRequest, AnythingButShowWithAtMostOneTokenIsIgnored) {
  Listening owner;
  using namespace std::string_view_literals;
  const std::string too_long = "show " + std::string(257, 't') + "\n";
  for (std::string_view bytes :
       {""sv, "hide\n"sv, "SHOW\n"sv, "sho"sv, "show"sv, "show "sv, "\0show\n"sv, "show \n"sv, "showing\n"sv,
        "show a b\n"sv, "show a\tb\n"sv, "show a\0b\n"sv, "show \xc3\xa9\n"sv, std::string_view(too_long)}) {
    EXPECT_EQ(owner.exchange(bytes), "") << bytes;
  }
  EXPECT_TRUE(owner.shown().empty());
  EXPECT_EQ(owner.exchange("show\n"), "ok\n") << "a bad request leaves the listener working";
  EXPECT_EQ(owner.exchange("show " + std::string(256, 't') + "\n"), "ok\n");
  EXPECT_EQ(owner.shown(), (std::vector<std::string>{"", std::string(256, 't')}));
}

// The launch's token goes to the owner, which presents its window with it; a token that is not a
// printable word is left out rather than losing the show.
TEST(ShowRequest, CarriesTheActivationTokenOfTheSecondStart) {
  Listening owner;
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"kwin-7f3a9c", "kwin-7f3a9c"},
      {"gnome-shell-4211-host-orvalune-1_TIME123456", "gnome-shell-4211-host-orvalune-1_TIME123456"},
      {"two words", ""},
      {"line\nbreak", ""},
      {std::string(300, 'x'), ""},
  };
  std::vector<std::string> expected;
  for (const auto& [sent, received] : cases) {
    auto asked = platform::ask_owner_to_show(owner.app_dir, sent);
    EXPECT_TRUE(asked) << sent << ": " << asked.error();
    expected.push_back(received);
  }
  EXPECT_EQ(owner.shown(), expected);
}

TEST(ShowRequest, WithoutAnOwnerTheAskFailsSoon) {
  support::TempDir dir;
  const auto began = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::ask_owner_to_show(dir.path() / "com.halvoric.vemtotracking"));
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
  EXPECT_FALSE(platform::ask_owner_to_show(dir.path() / std::string(200, 'x') / "app")) << "too long a path";
}

}  // namespace
