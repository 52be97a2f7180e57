#pragma once
// One row of the permissions list: something the recorders need from the system or the person,
// with its state and what can be done about it.
#include <string>

namespace platform {

// "unavailable": nothing the person can do gives it on this session (key counts on Wayland).
enum class CapabilityState { granted, denied, unavailable };

struct CapabilityRow {
  std::string key;
  std::string label;
  std::string description;
  CapabilityState state = CapabilityState::denied;
  bool required = true;
  bool can_request = true;
  bool can_open_settings = true;
  // Why the row is not granted, or how a granted one works here, as a word the interface
  // translates ("not_installed", "needs_login", "checked_crop", ...); empty when the description
  // says it all.
  std::string reason;
  // A command the person can run to undo a refusal that the desktop keeps for good (shown as
  // written, never run by us); empty when there is none.
  std::string command;

  friend bool operator==(const CapabilityRow&, const CapabilityRow&) = default;
};

}  // namespace platform
