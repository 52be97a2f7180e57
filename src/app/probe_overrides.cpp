#include "app/probe_overrides.h"

#include <array>

namespace app {
namespace {

using platform::BrowserAutomationState;

std::optional<BrowserAutomationState> automation_state(const std::string& text) {
  constexpr std::array kStates{
      BrowserAutomationState::granted,       BrowserAutomationState::needs_permission,
      BrowserAutomationState::denied,        BrowserAutomationState::not_running,
      BrowserAutomationState::not_installed, BrowserAutomationState::unavailable};
  for (auto state : kStates) {
    if (platform::to_string(state) == text) return state;
  }
  return std::nullopt;
}

// Rows as the permissions list serialises them: {"key", "label", "description", "state",
// "can_request", "reason"}.
util::Result<std::vector<platform::CapabilityRow>> capability_rows_from(const nlohmann::ordered_json& rows) {
  std::vector<platform::CapabilityRow> out;
  for (const auto& row : rows) {
    if (!row.is_object() || !row.contains("key") || !row["key"].is_string())
      return util::err("session_rows needs objects with a string \"key\"");
    const std::string state = row.value("state", "denied");
    out.push_back(platform::CapabilityRow{.key = row["key"].get<std::string>(),
                                          .label = row.value("label", ""),
                                          .description = row.value("description", ""),
                                          .state = state == "granted" ? platform::CapabilityState::granted
                                                   : state == "unavailable"
                                                       ? platform::CapabilityState::unavailable
                                                       : platform::CapabilityState::denied,
                                          .can_request = row.value("can_request", false),
                                          .can_open_settings = false,
                                          .reason = row.value("reason", "")});
  }
  return out;
}

}  // namespace

util::Status ProbeOverrides::apply(const nlohmann::ordered_json& overrides) {
  std::optional<std::optional<bool>> capture;
  std::optional<std::optional<BrowserAutomationState>> automation;
  std::optional<std::optional<platform::NativeBrowserTab>> tab;
  std::optional<std::optional<bool>> key_counting;
  std::optional<std::optional<std::vector<platform::CapabilityRow>>> session_rows;
  for (const auto& [name, value] : overrides.items()) {
    if (name == "screen_capture_allowed" && (value.is_boolean() || value.is_null())) {
      capture = value.is_null() ? std::nullopt : std::optional<bool>(value.get<bool>());
    } else if (name == "browser_automation" && (value.is_string() || value.is_null())) {
      auto state = value.is_null() ? std::nullopt : automation_state(value.get<std::string>());
      if (value.is_string() && !state) return util::err("unknown browser automation state: " + value.dump());
      automation = state;
    } else if (name == "native_browser_tab" && (value.is_object() || value.is_null())) {
      if (value.is_null()) {
        tab = std::optional<platform::NativeBrowserTab>();
      } else if (value.contains("url") && value["url"].is_string()) {
        const auto& title = value.value("title", nlohmann::ordered_json());
        tab = platform::NativeBrowserTab{
            value["url"].get<std::string>(),
            title.is_string() ? std::optional(title.get<std::string>()) : std::nullopt};
      } else {
        return util::err("native_browser_tab needs a string \"url\"");
      }
    } else if (name == "key_counting_available" && (value.is_boolean() || value.is_null())) {
      key_counting = value.is_null() ? std::nullopt : std::optional<bool>(value.get<bool>());
    } else if (name == "session_rows" && (value.is_array() || value.is_null())) {
      auto rows = capability_rows_from(value.is_null() ? nlohmann::ordered_json::array() : value);
      if (!rows) return std::move(rows).take_error();
      session_rows = value.is_null() ? std::nullopt : std::optional(std::move(*rows));
    } else {
      return util::err("unknown probe override: " + name);
    }
  }
  std::lock_guard lock(mutex_);
  if (key_counting) key_counting_available_ = *key_counting;
  if (session_rows) session_rows_ = *session_rows;
  if (capture) screen_capture_allowed_ = *capture;
  if (automation) browser_automation_ = *automation;
  if (tab) native_tab_ = *tab;
  return {};
}

bool ProbeOverrides::screen_capture_allowed() {
  {
    std::lock_guard lock(mutex_);
    if (screen_capture_allowed_) return *screen_capture_allowed_;
  }
  return inner_->screen_capture_allowed();
}

platform::ScreenCaptureStatus ProbeOverrides::screen_capture_status() {
  {
    std::lock_guard lock(mutex_);
    if (screen_capture_allowed_) return {.allowed = *screen_capture_allowed_};
  }
  return inner_->screen_capture_status();
}

bool ProbeOverrides::key_counting_available() {
  {
    std::lock_guard lock(mutex_);
    if (key_counting_available_) return *key_counting_available_;
  }
  return inner_->key_counting_available();
}

std::vector<platform::CapabilityRow> ProbeOverrides::session_rows() {
  {
    std::lock_guard lock(mutex_);
    if (session_rows_) return *session_rows_;
  }
  return inner_->session_rows();
}

bool ProbeOverrides::request_screen_capture() {
  {
    std::lock_guard lock(mutex_);
    if (screen_capture_allowed_) return *screen_capture_allowed_;
  }
  return inner_->request_screen_capture();
}

platform::BrowserAutomationState ProbeOverrides::browser_automation_status(bool ask) {
  {
    std::lock_guard lock(mutex_);
    if (browser_automation_) return *browser_automation_;
  }
  return inner_->browser_automation_status(ask);
}

std::optional<platform::NativeBrowserTab> ProbeOverrides::sample_native_browser() {
  {
    std::lock_guard lock(mutex_);
    if (native_tab_) return *native_tab_;
  }
  return inner_->sample_native_browser();
}

}  // namespace app
