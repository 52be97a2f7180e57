#include "platform/show_request.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "util/unique_fd.h"

namespace {

using platform::OwnerAnswer;

// What an owner killed while listening leaves: a socket file nobody listens on.
void leave_dead_socket(const std::filesystem::path& path) {
  util::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
  path.native().copy(address.sun_path, sizeof(address.sun_path) - 1);
  EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
}

struct Listening {
  support::TempDir dir;
  std::filesystem::path app_dir = dir.path() / "share" / "com.halvoric.vemtotracking";
  mutable std::mutex mutex;
  std::vector<std::string> tokens;  // one per show, empty when none came
  std::atomic<int> shows = 0;
  std::atomic<bool> quitting = false;
  std::unique_ptr<platform::ShowRequestListener> listener;

  // `left_over` makes what a killed process or anyone else left at the socket's path.
  explicit Listening(const std::function<void(const std::filesystem::path&)>& left_over = leave_dead_socket) {
    std::filesystem::create_directories(app_dir.parent_path());
    left_over(platform::show_socket_path(app_dir));
    auto started = platform::ShowRequestListener::start(app_dir, [this](std::string token) {
      if (quitting) return false;
      std::lock_guard lock(mutex);
      tokens.push_back(std::move(token));
      ++shows;
      return true;
    });
    EXPECT_TRUE(started) << started.error();
    if (started) listener = std::move(*started);
  }

  // A connection to the socket; invalid when refused.
  util::UniqueFd connect() const {
    util::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    const auto path = platform::show_socket_path(app_dir).native();
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return {};
    return fd;
  }

  // Sends `bytes` as another client would; returns what came back.
  std::string exchange(std::string_view bytes) const {
    auto fd = connect();
    if (!fd.valid()) return "refused";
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
  ASSERT_TRUE(asked) << asked.error();
  EXPECT_EQ(*asked, OwnerAnswer::shows);
  EXPECT_EQ(owner.shown(), std::vector<std::string>{""});

  // A quitting owner says so, and the asker waits for the profile instead of leaving.
  owner.quitting = true;
  asked = platform::ask_owner_to_show(owner.app_dir);
  ASSERT_TRUE(asked) << asked.error();
  EXPECT_EQ(*asked, OwnerAnswer::quitting);
  EXPECT_EQ(owner.exchange("show\n"), "quitting\n");
  EXPECT_EQ(owner.shows, 1);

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

// Connections that send nothing, and one that sends far too much, hold up no request behind them.
TEST(ShowRequest, SilentOrFloodingPeersDoNotStallTheNextRequest) {
  Listening owner;
  std::vector<util::UniqueFd> held;
  for (int i = 0; i < 5; ++i) held.push_back(owner.connect());
  held.push_back(owner.connect());
  const std::string flood(100000, 's');
  (void)!::send(held.back().get(), flood.data(), flood.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  for (int round = 0; round < 3; ++round) {
    auto asked = platform::ask_owner_to_show(owner.app_dir);
    ASSERT_TRUE(asked) << asked.error();
    EXPECT_EQ(*asked, OwnerAnswer::shows);
  }
  EXPECT_EQ(owner.shows, 3);
}

// Only the profile's owner listens there: a socket or a link in the way is removed (not what the
// link points to), anything else is set aside under a new name rather than deleted.
TEST(ShowRequest, ALeftOverSocketOrLinkGoesAndAnythingElseIsSetAside) {
  support::TempDir outside;
  const auto kept = outside.path() / "kept";
  std::ofstream(kept) << "not ours";
  struct LeftOver {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* found_aside;  // what is found under the new name ("" for the thing itself); null: removed
  };
  const std::vector<LeftOver> left_overs = {
      {"a folder",
       [](const std::filesystem::path& path) {
         std::filesystem::create_directories(path / "inner");
         std::ofstream(path / "inner" / "file") << "x";
       },
       "inner/file"},
      {"a file", [](const std::filesystem::path& path) { std::ofstream(path) << "stale"; }, ""},
      {"a link to a file",
       [&](const std::filesystem::path& path) { std::filesystem::create_symlink(kept, path); }, nullptr},
      {"a link to a folder",
       [&](const std::filesystem::path& path) {
         std::filesystem::create_directory_symlink(outside.path(), path);
       },
       nullptr},
      {"a socket", leave_dead_socket, nullptr},
  };
  for (const auto& left_over : left_overs) {
    SCOPED_TRACE(left_over.name);
    Listening owner(left_over.make);
    ASSERT_NE(owner.listener, nullptr);
    EXPECT_EQ(owner.exchange("show\n"), "ok\n");
    EXPECT_TRUE(std::filesystem::exists(kept));
    const std::filesystem::path aside = platform::show_socket_path(owner.app_dir).native() + ".set-aside-1";
    if (left_over.found_aside) {
      const std::string_view inside = left_over.found_aside;
      EXPECT_TRUE(std::filesystem::exists(inside.empty() ? aside : aside / inside));
    } else {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(aside)));
    }
  }
}

double process_cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Out of file descriptors, accept fails while the connection stays pending: the listener waits
// rather than spinning on it, and serves it once descriptors are free again.
TEST(ShowRequest, AFailingAcceptBacksOffAndRecovers) {
  Listening owner;
  // The listener's thread runs before the descriptors run out: the sanitizers check a starting
  // thread through a pipe, which they could not open then.
  ASSERT_EQ(owner.exchange("show\n"), "ok\n");
  util::UniqueFd waiting(::socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
  platform::show_socket_path(owner.app_dir).native().copy(address.sun_path, sizeof(address.sun_path) - 1);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  int highest = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    highest = std::max(highest, std::stoi(entry.path().filename()));
  rlimit full = saved;
  full.rlim_cur = static_cast<rlim_t>(highest + 1);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &full), 0);
  std::vector<util::UniqueFd> holes;  // every free number below the limit taken
  for (int fd; (fd = ::dup(0)) >= 0;) holes.emplace_back(fd);
  ASSERT_EQ(::connect(waiting.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  const std::string_view request = "show\n";
  (void)!::send(waiting.get(), request.data(), request.size(), MSG_NOSIGNAL);
  const double before = process_cpu_seconds();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double used = process_cpu_seconds() - before;
  holes.clear();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_LT(used, 0.3) << "the listener spun on a failing accept";
  pollfd answered{.fd = waiting.get(), .events = POLLIN, .revents = 0};
  ASSERT_EQ(::poll(&answered, 1, 10000), 1);
  char buffer[8];
  const ssize_t n = ::recv(waiting.get(), buffer, sizeof(buffer), 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "ok\n");
}

long voluntary_context_switches() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}

// More silent connections than the listener serves at once: each is dropped at its own deadline
// (the ones beyond the limit at once), the listener sleeps meanwhile, and a second start is heard.
TEST(ShowRequest, SilentPeersThatFillTheListenerAreDroppedWithoutSpinning) {
  Listening owner;
  ASSERT_EQ(owner.exchange("show\n"), "ok\n");
  const double cpu_before = process_cpu_seconds();
  const long switches_before = voluntary_context_switches();
  const auto started = std::chrono::steady_clock::now();
  std::vector<util::UniqueFd> silent;
  for (int i = 0; i < 24; ++i) silent.push_back(owner.connect());
  for (const auto& peer : silent) {
    ASSERT_TRUE(peer.valid());
    pollfd closed{.fd = peer.get(), .events = POLLIN, .revents = 0};
    ASSERT_EQ(::poll(&closed, 1, 20000), 1) << "a silent peer was held past its deadline";
    char byte;
    EXPECT_EQ(::recv(peer.get(), &byte, 1, 0), 0);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Far above what the waits cost, far below a loop that polls without sleeping.
  EXPECT_LT(process_cpu_seconds() - cpu_before, 0.25 * wall) << "the listener spun while peers were held";
  EXPECT_LT(voluntary_context_switches() - switches_before, 300) << "the listener woke without cause";
  auto asked = platform::ask_owner_to_show(owner.app_dir);
  ASSERT_TRUE(asked) << asked.error();
  EXPECT_EQ(*asked, OwnerAnswer::shows);
}

// The socket refuses any other user, even when its mode would let them in.
TEST(ShowRequest, AnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  Listening owner;
  const auto socket = platform::show_socket_path(owner.app_dir);
  for (auto dir = socket.parent_path(); dir != owner.dir.path().parent_path(); dir = dir.parent_path())
    std::filesystem::permissions(dir, std::filesystem::perms::all);
  std::filesystem::permissions(socket, std::filesystem::perms::all);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(3);
    auto fd = owner.connect();
    if (!fd.valid()) ::_exit(4);
    const std::string_view request = "show\n";
    (void)!::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[8];
    const ssize_t n = ::recv(fd.get(), buffer, sizeof(buffer), 0);
    ::_exit(n > 0 ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "3, 4: the child could not connect as another user; 1: it was answered";
  EXPECT_EQ(owner.shows, 0);
}

TEST(ShowRequest, WithoutAnOwnerTheAskFailsSoon) {
  support::TempDir dir;
  const auto began = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::ask_owner_to_show(dir.path() / "com.halvoric.vemtotracking"));
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
  EXPECT_FALSE(platform::ask_owner_to_show(dir.path() / std::string(200, 'x') / "app")) << "too long a path";
}

}  // namespace
