#include "auth/auth_state.h"

#include "auth/session_file.h"
#include "obs/telemetry.h"
#include "util/endpoint.h"
#include "util/uuid.h"

namespace auth {
namespace {

bool has_workspace(const std::optional<Session>& session) {
  return session && session->view.business_id;
}

}  // namespace

AuthState::AuthState(std::filesystem::path path, AuthStateOptions options)
    : path_(std::move(path)), options_(std::move(options)) {}

std::shared_ptr<AuthState> AuthState::load(std::filesystem::path path, bool personal,
                                           std::string_view backend_url, AuthStateOptions options) {
  if (!options.hosted_backend) options.hosted_backend = util::hosted_backend;
  std::shared_ptr<AuthState> state(new AuthState(std::move(path), std::move(options)));

  std::optional<Session> session;
  if (auto read = read_session_file(state->path_);
      read && !personal && read->backend_url == backend_url && util::Uuid::parse(read->view.user_id)) {
    session = std::move(*read);
  }
  std::scoped_lock lock(state->mutex_, state->identity_mutex_);
  state->current_ = Current{.session = std::move(session),
                            .epoch = 0,
                            .changed_at = static_cast<std::uint64_t>(state->options_.clock->now_unix()) + 1,
                            .personal = personal};
  state->set_telemetry_locked(has_workspace(state->current_.session));
  return state;
}

std::uint64_t AuthState::epoch() const {
  std::lock_guard lock(identity_mutex_);
  return current_.epoch;
}

std::optional<Session> AuthState::session() const {
  std::lock_guard lock(identity_mutex_);
  return visible_locked() ? current_.session : std::nullopt;
}

std::optional<Session> AuthState::session_at(std::uint64_t epoch) const {
  std::lock_guard lock(identity_mutex_);
  return visible_locked() && epoch == current_.epoch ? current_.session : std::nullopt;
}

std::optional<SessionView> AuthState::session_view() const {
  std::lock_guard lock(identity_mutex_);
  if (current_.personal || !current_.session) return std::nullopt;
  return current_.session->view;
}

CaptureIdentitySnapshot AuthState::capture_identity() const {
  std::lock_guard lock(identity_mutex_);
  CaptureIdentitySnapshot out{
      .epoch = current_.epoch, .changed_at = current_.changed_at, .personal = current_.personal};
  const auto& session = current_.session;
  if (!session || current_.clear_unpersisted || !session->view.business_id) return out;
  const auto& business_id = *session->view.business_id;
  out.identity = CaptureIdentity{session->backend_url, session->view.user_id, business_id};
  bool family = false;
  for (const auto& workspace : session->view.workspaces)
    family = family || (workspace.id == business_id && workspace.kind == "family");
  out.non_family_workspace = !current_.personal && !family;
  return out;
}

util::Status AuthState::store(std::uint64_t epoch, Session session) {
  std::lock_guard lock(mutex_);
  return store_locked(epoch, std::move(session), nullptr);
}

util::Status AuthState::store_if(std::uint64_t epoch, Session session, const StoreCheck& check) {
  std::lock_guard lock(mutex_);
  return store_locked(epoch, std::move(session), &check);
}

util::Status AuthState::store_locked(std::uint64_t epoch, Session session, const StoreCheck* check) {
  if (epoch != current_.epoch || current_.personal) return util::err(kSessionChanged);
  if (check && *check) {
    if (auto status = (*check)(); !status) return status;
  }
  if (auto written = write_session_file(path_, session); !written) return written;
  bool with_workspace = session.view.business_id.has_value();
  announce_change_locked();
  {
    std::lock_guard identity(identity_mutex_);
    raise_epoch_locked();
    current_.session = std::move(session);
    current_.clear_unpersisted = false;
  }
  set_telemetry_locked(with_workspace);
  return {};
}

util::Status AuthState::clear(std::uint64_t epoch) {
  std::lock_guard lock(mutex_);
  if (epoch != current_.epoch) return util::err(kSessionChanged);
  auto written = write_session_file(path_, std::nullopt);
  obs::TELEMETRY_ALLOWED.store(false);
  announce_change_locked();
  {
    std::lock_guard identity(identity_mutex_);
    raise_epoch_locked();
    if (written) {
      current_.session.reset();
      current_.clear_unpersisted = false;
    } else {
      // Kept in memory but hidden from tokens, capture and telemetry until a sign-out is written.
      current_.clear_unpersisted = true;
    }
  }
  return written;
}

void AuthState::set_personal(bool personal) {
  std::lock_guard lock(mutex_);
  if (personal == current_.personal) return;
  announce_change_locked();
  {
    std::lock_guard identity(identity_mutex_);
    current_.personal = personal;
    raise_epoch_locked();
  }
  set_telemetry_locked(!personal && !current_.clear_unpersisted && has_workspace(current_.session));
}

util::Status AuthState::update_tokens(std::uint64_t epoch, std::string access_token,
                                      std::string refresh_token) {
  std::lock_guard lock(mutex_);
  if (epoch != current_.epoch || current_.personal) return util::err(kSessionChanged);
  if (!current_.session) return util::err(kNotLoggedIn);
  {
    std::lock_guard identity(identity_mutex_);
    current_.session->access_token = std::move(access_token);
    current_.session->refresh_token = std::move(refresh_token);
  }
  return write_session_file(path_, current_.session);
}

bool AuthState::visible_locked() const {
  return current_.session && !current_.personal && !current_.clear_unpersisted;
}

void AuthState::raise_epoch_locked() {
  current_.epoch += 1;
  current_.changed_at = static_cast<std::uint64_t>(options_.clock->now_unix()) + 1;
}

void AuthState::announce_change_locked() const {
  if (options_.on_identity_change) options_.on_identity_change();
}

void AuthState::set_telemetry_locked(bool session_with_workspace) {
  obs::TELEMETRY_ALLOWED.store(session_with_workspace && options_.hosted_backend());
}

}  // namespace auth
