#pragma once
// AuthState: the one holder of the signed-in session and of the identity epoch. All work that
// belongs to one identity remembers the epoch it started with and writes only through
// when_current(epoch, ...), so after any identity change (sign-in, sign-out, workspace choice,
// personal mode) it fails with "session changed" instead of writing into the wrong store.
//
// Shared by every thread through a std::shared_ptr. Two locks. The session lock serialises the
// identity changes with the work run under when_current; it is the outermost lock of the process:
// nothing may take it while holding another lock, and work run under when_current must not call
// when_current or an identity change. That work may write to a store whose disk does not answer,
// so the lock may be held without end: the main loop takes it only in an orderly end, whose bound
// is armed by then. The readers (epoch, session, session_at, session_view, capture_identity) take
// only the identity lock, which the changes take inside the session lock just to write the new
// identity, and which takes no other: a reader never waits on a store and may run on any thread,
// under any lock. Every operation returns copies.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "auth/session.h"
#include "util/clock.h"
#include "util/result.h"

namespace auth {

inline constexpr const char* kSessionChanged = "session changed";
inline constexpr const char* kNotLoggedIn = "not logged in";

// Who is being recorded for: the session's backend, account and selected workspace.
struct CaptureIdentity {
  std::string backend_url;
  std::string user_id;
  std::string business_id;

  friend bool operator==(const CaptureIdentity&, const CaptureIdentity&) = default;
};

// The five values of AuthState::capture_identity, read under one lock.
struct CaptureIdentitySnapshot {
  std::optional<CaptureIdentity> identity;  // also present in personal mode
  std::uint64_t epoch = 0;
  std::uint64_t changed_at = 0;  // first whole Unix second after the last identity change
  bool personal = false;
  bool non_family_workspace = false;  // task-timer mode
};

struct AuthStateOptions {
  const util::Clock* clock = &util::system_clock();
  // Whether the configured backend is the hosted production service.
  std::function<bool()> hosted_backend;  // empty: util::hosted_backend
  // Told of every identity change, under the session lock (not the identity lock), before readers
  // see it: it must not call back into AuthState and may take only the innermost lock (the
  // key-count gate's). Empty: nobody is told.
  std::function<void()> on_identity_change;
};

class AuthState {
 public:
  // A check run under the session lock before a store; an error text refuses the store.
  using StoreCheck = std::function<util::Status()>;

  // Reads the session file; an unreadable or unusable file, personal mode, another backend or a
  // user id that is not a UUID give no session. Never fails and never rewrites the file.
  // `backend_url` has its trailing "/" already removed.
  static std::shared_ptr<AuthState> load(std::filesystem::path path, bool personal,
                                         std::string_view backend_url, AuthStateOptions options = {});

  AuthState(const AuthState&) = delete;
  AuthState& operator=(const AuthState&) = delete;

  std::uint64_t epoch() const;
  std::optional<Session> session() const;                        // the visible session
  std::optional<Session> session_at(std::uint64_t epoch) const;  // ... if `epoch` is current
  std::optional<SessionView> session_view() const;               // also after an unwritten sign-out
  CaptureIdentitySnapshot capture_identity() const;

  // Identity changes: each raises the epoch by one on success.
  util::Status store(std::uint64_t epoch, Session session);
  util::Status store_if(std::uint64_t epoch, Session session, const StoreCheck& check);
  util::Status clear(std::uint64_t epoch);
  void set_personal(bool personal);

  // New tokens from a refresh; no epoch change.
  util::Status update_tokens(std::uint64_t epoch, std::string access_token, std::string refresh_token);

  // Runs `work` under the session lock if `epoch` is still current, else "session changed".
  template <class Work>
  util::Result<std::invoke_result_t<Work&>> when_current(std::uint64_t epoch, Work&& work) {
    using T = std::invoke_result_t<Work&>;
    std::lock_guard lock(mutex_);
    if (epoch != current_.epoch) return util::err(kSessionChanged);
    if constexpr (std::is_void_v<T>) {
      work();
      return {};
    } else {
      return work();
    }
  }

 private:
  struct Current {
    std::optional<Session> session;
    std::uint64_t epoch = 0;
    std::uint64_t changed_at = 0;
    bool personal = false;
    bool clear_unpersisted = false;
  };

  AuthState(std::filesystem::path path, AuthStateOptions options);

  // Under either lock.
  bool visible_locked() const;
  // Under both locks.
  void raise_epoch_locked();
  // Under the session lock, as the identity changes: tells on_identity_change.
  void announce_change_locked() const;
  // The telemetry rule; the hosted test runs only when the rest holds.
  void set_telemetry_locked(bool session_with_workspace);
  util::Status store_locked(std::uint64_t epoch, Session session, const StoreCheck* check);

  const std::filesystem::path path_;
  const AuthStateOptions options_;
  mutable std::mutex mutex_;           // the session lock
  mutable std::mutex identity_mutex_;  // the identity lock: taken inside the session lock, takes nothing
  Current current_;                    // written under both locks; read under either
};

}  // namespace auth
