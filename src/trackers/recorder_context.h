#pragma once
// The shared handles a recorder thread works with, copied into each thread for its life.
#include <memory>

#include "auth/auth_state.h"
#include "platform/probes.h"
#include "storage/capture_store.h"
#include "trackers/tracker_control.h"

namespace trackers {

struct RecorderContext {
  std::shared_ptr<auth::AuthState> auth;
  std::shared_ptr<storage::CaptureStore> captures;
  std::shared_ptr<TrackerControl> control;  // also gives the clock and the key-count gate
  std::shared_ptr<platform::Probes> probes;
};

}  // namespace trackers
