#pragma once
// A second start of the program asks the process that owns the profile to show its window, then
// ends. The request travels over a unix socket beside the profile lock (mode 0600, the same user's
// processes alone, checked by the peer's credentials), which works alike with or without a
// session bus and on every desktop. The request is the line "show", or "show TOKEN" with the
// asking launch's activation token (XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID), without which a
// desktop may refuse to bring a window forward that did not take input lately. The owner answers
// "ok", or "quitting" once it is ending, so that the asker waits for the profile instead.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "util/result.h"

namespace platform {

// "<parent>/<name>.show" for the app data directory "<parent>/<name>", beside the profile lock.
std::filesystem::path show_socket_path(const std::filesystem::path& app_data_dir);

// Listens while alive, on a thread of its own; `on_show` runs on that thread for each request,
// with its token (empty when none came), and answers false once the process is quitting. Each
// connection has a short deadline, and one that sends nothing holds up no other. Made only by the
// process that holds the profile lock, so whatever is at the socket's path is left over and
// replaced: a socket or a link is removed, anything else set aside under a new name and logged.
class ShowRequestListener {
 public:
  static util::Result<std::unique_ptr<ShowRequestListener>> start(const std::filesystem::path& app_data_dir,
                                                                  std::function<bool(std::string)> on_show);
  ~ShowRequestListener();
  ShowRequestListener(const ShowRequestListener&) = delete;
  ShowRequestListener& operator=(const ShowRequestListener&) = delete;

 private:
  struct State;
  explicit ShowRequestListener(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

enum class OwnerAnswer { shows, quitting };

// A first start may hold the lock a moment before it listens.
inline constexpr std::chrono::milliseconds kConnectPatience{1000};

// Asks the owner of the profile to show its window, passing `activation_token` (dropped when it is
// not a printable word of at most 256 bytes); an error when none answered. Tries to connect for up
// to `connect_patience` while nothing listens.
util::Result<OwnerAnswer> ask_owner_to_show(const std::filesystem::path& app_data_dir,
                                            std::string_view activation_token = {},
                                            std::chrono::milliseconds connect_patience = kConnectPatience);

}  // namespace platform
