#include "sync/policy_refresh.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

#include "obs/log.h"
#include "sync/backend_client.h"
#include "trackers/apply_settings.h"
#include "util/record_codec.h"

namespace syncing {
namespace {

constexpr std::int64_t kRecentlyConfirmedS = 5;
constexpr std::string_view kWorkspaceRefused = "rejected: backend returned 403";

util::Result<storage::Policy> fetch_policy(BackendClient& client, const std::string& business_id) {
  auto response =
      client.authenticated_request(net::HttpMethod::Get, "/v1/policy", {{"business_id", business_id}});
  if (!response) return std::move(response).take_error();
  return util::record::decode<storage::Policy>(response->body);
}

class Refresh {
 public:
  Refresh(settings::SettingsState& settings, storage::CaptureStore& captures,
          trackers::TrackerControl& tracker, const std::shared_ptr<auth::AuthState>& auth)
      : settings_(settings), captures_(captures), tracker_(tracker), auth_(auth) {}

  util::Result<PolicyRefresh> run(std::optional<std::uint64_t> expected) {
    auto current = captures_.try_current();
    if (!current) return std::move(current).take_error();
    if (!*current) return util::err(storage::kNoCaptureWorkspace);
    capture_ = std::move(**current);
    if (expected && *expected != capture_.epoch) return util::err(storage::kCaptureWorkspaceChanged);
    if (!capture_.business_id) return util::err("select a workspace first");
    if (!expected && recently_confirmed()) return keep_status();

    auto session = auth_->session_at(capture_.epoch);
    if (!session) return util::err(auth::kSessionChanged);
    BackendClient client(session->backend_url, auth_);
    if (client.epoch() != capture_.epoch) return util::err(auth::kSessionChanged);

    auto policy = fetch_policy(client, *capture_.business_id);
    if (policy) return apply_fetched(std::move(*policy));
    std::string error = std::move(policy).take_error().text;
    if (error.starts_with(kWorkspaceRefused)) return drop_workspace(std::move(error));
    if (expected) return util::err(std::move(error));
    return fall_back(std::move(error));
  }

 private:
  std::uint64_t epoch() const { return capture_.epoch; }
  std::int64_t now() const { return tracker_.clock().now_unix(); }

  bool recently_confirmed() const {
    const std::int64_t confirmed = tracker_.policy_confirmed_at.load();
    return tracker_.policy_is_fresh(epoch()) && now() - std::min(now(), confirmed) < kRecentlyConfirmedS;
  }

  util::Result<PolicyRefresh> keep_status() {
    return auth_->when_current(epoch(), [&] {
      return PolicyRefresh{settings_.policy_status(epoch()), false};
    });
  }

  util::Result<PolicyRefresh> apply_fetched(storage::Policy policy) {
    if (!policy.managed || policy.screenshot_interval_s.value_or(0) == 0) {
      (void)clear_confirmation();
      return util::err("workspace screenshot interval is unavailable");
    }
    const std::int64_t confirmed_at = now();
    const storage::CaptureManaged status = policy.status();
    return auth_->when_current(epoch(), [&] {
      const bool changed = trackers::apply_policy(settings_, epoch(), policy, tracker_);
      if (changed) {
        if (auto cached = capture_.cache_policy(policy); !cached)
          obs::log(obs::Level::warning, "policy", "could not cache workspace policy: " + cached.error());
      }
      const auto days = settings_.effective(epoch()).screenshot_retention_days;
      if (auto kept = captures_.remember_retention(capture_, days); !kept)
        obs::log(obs::Level::warning, "cleanup", "could not persist profile retention: " + kept.error());
      tracker_.policy_confirmed_at.store(confirmed_at);
      return PolicyRefresh{status, changed};
    });
  }

  util::Status clear_confirmation() {
    return auth_->when_current(epoch(), [&] { tracker_.policy_confirmed_at.store(0); });
  }

  // The service refuses this workspace to this user: it leaves the session.
  util::Result<PolicyRefresh> drop_workspace(std::string error) {
    (void)clear_confirmation();
    auto session = auth_->session_at(epoch());
    if (!session) return util::err(auth::kSessionChanged);
    const std::string& refused = *capture_.business_id;
    session->view.business_id.reset();
    std::erase_if(session->view.workspaces, [&](const auth::Workspace& w) { return w.id == refused; });
    if (auto stored = auth_->store(epoch(), std::move(*session)); !stored)
      return std::move(stored).take_error();
    return util::err(std::move(error));
  }

  // The policy already in force for this identity, else the cached copy; neither counts as fresh.
  util::Result<PolicyRefresh> fall_back(std::string error) {
    if (tracker_.policy_stamp_epoch.load() == epoch()) return keep_status();
    auto cached = capture_.cached_policy();
    if (!cached) return util::err(std::move(error));
    const storage::CaptureManaged status = cached->status();
    return auth_->when_current(epoch(), [&] {
      return PolicyRefresh{status, trackers::apply_policy(settings_, epoch(), std::move(*cached), tracker_)};
    });
  }

  settings::SettingsState& settings_;
  storage::CaptureStore& captures_;
  trackers::TrackerControl& tracker_;
  const std::shared_ptr<auth::AuthState>& auth_;
  storage::Capture capture_;
};

}  // namespace

util::Result<PolicyRefresh> refresh_workspace_policy(settings::SettingsState& settings,
                                                     storage::CaptureStore& captures,
                                                     trackers::TrackerControl& tracker,
                                                     const std::shared_ptr<auth::AuthState>& auth,
                                                     std::optional<std::uint64_t> expected_epoch) {
  std::lock_guard one_at_a_time(settings.refresh_lock);
  return Refresh(settings, captures, tracker, auth).run(expected_epoch);
}

}  // namespace syncing
