#include "platform/show_request.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <atomic>
#include <fstream>

#include "support/temp_dir.h"
#include "util/unique_fd.h"

namespace {

struct Listening {
  support::TempDir dir;
  std::filesystem::path app_dir = dir.path() / "share" / "com.halvoric.vemtotracking";
  std::atomic<int> shows = 0;
  std::unique_ptr<platform::ShowRequestListener> listener;

  Listening() {
    std::filesystem::create_directories(app_dir.parent_path());
    // A socket file left by a process that was killed does not stand in the way.
    std::ofstream(platform::show_socket_path(app_dir)) << "stale";
    auto started = platform::ShowRequestListener::start(app_dir, [this] { ++shows; });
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
  EXPECT_EQ(owner.shows, 1);

  owner.listener.reset();
  EXPECT_FALSE(std::filesystem::exists(socket)) << "the socket goes with its owner";
}

TEST(ShowRequest, AnythingButTheFixedRequestIsIgnored) {
  Listening owner;
  using namespace std::string_view_literals;
  for (std::string_view bytes : {""sv, "hide\n"sv, "SHOW\n"sv, "sho"sv, "show"sv, "show "sv, "\0show\n"sv}) {
    EXPECT_EQ(owner.exchange(bytes), "") << bytes;
  }
  EXPECT_EQ(owner.shows, 0);
  EXPECT_EQ(owner.exchange("show\n"), "ok\n") << "a bad request leaves the listener working";
  EXPECT_EQ(owner.shows, 1);
}

TEST(ShowRequest, WithoutAnOwnerTheAskFailsSoon) {
  support::TempDir dir;
  const auto began = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::ask_owner_to_show(dir.path() / "com.halvoric.vemtotracking"));
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
  EXPECT_FALSE(platform::ask_owner_to_show(dir.path() / std::string(200, 'x') / "app")) << "too long a path";
}

}  // namespace
