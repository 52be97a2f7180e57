#include "tray/tray_scope.h"

#include "auth/auth_state.h"
#include "trackers/tracker_control.h"

namespace tray {

TrayScope TrayScope::current(const auth::AuthState* auth, const trackers::TrackerControl* control) {
  TrayScope scope;
  if (!auth) return scope;
  auto identity = auth->capture_identity();
  scope.epoch = identity.epoch;
  scope.task_mode = identity.non_family_workspace;
  if (scope.task_mode && control) scope.timer = control->current_activity_timer(scope.epoch);
  return scope;
}

}  // namespace tray
