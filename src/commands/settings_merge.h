#pragma once
// Which fields of a settings record sent by the interface are taken, and which keep their stored
// value, for the mode the user is in.
#include "settings/settings.h"
#include "storage/policy.h"

namespace commands {

struct SaveMode {
  bool personal = false;
  bool non_family_workspace = false;  // task-timer mode: the workspace decides capture
  storage::CaptureManaged policy;     // the policy status of the identity epoch
};

// The record to save: `sent`, except the device id and language (always kept), the screenshot
// interval (only personal mode that stays local changes it), in task-timer mode the capture
// switches and thresholds (consents there can be given, not withdrawn), and under a managed
// policy the thresholds and privacy choices unless a family member may override them.
settings::Settings merge_sent_settings(const settings::Settings& old, settings::Settings sent,
                                       const SaveMode& mode);

}  // namespace commands
