#pragma once
// One token refresh at a time per session holder. With refresh tokens that rotate, two refreshes
// sent with the same refresh token make the service refuse the second and sign the user out, so
// every client of one AuthState refreshes under the same lock.
#include <memory>
#include <mutex>

namespace auth {
class AuthState;
}

namespace syncing {

// The refresh lock of `auth`: the same mutex for every caller while any of them holds it. It is
// taken before the session lock and never while holding it.
std::shared_ptr<std::mutex> refresh_lock_for(const auth::AuthState& auth);

}  // namespace syncing
