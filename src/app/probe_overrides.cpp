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

}  // namespace

util::Status ProbeOverrides::apply(const nlohmann::ordered_json& overrides) {
  std::optional<std::optional<bool>> capture;
  std::optional<std::optional<BrowserAutomationState>> automation;
  std::optional<std::optional<platform::NativeBrowserTab>> tab;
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
    } else {
      return util::err("unknown probe override: " + name);
    }
  }
  std::lock_guard lock(mutex_);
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
