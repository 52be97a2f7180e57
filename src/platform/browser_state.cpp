#include "platform/probes.h"

namespace platform {

std::string_view to_string(BrowserAutomationState state) {
  switch (state) {
    case BrowserAutomationState::granted:
      return "granted";
    case BrowserAutomationState::needs_permission:
      return "needs_permission";
    case BrowserAutomationState::denied:
      return "denied";
    case BrowserAutomationState::not_running:
      return "not_running";
    case BrowserAutomationState::not_installed:
      return "not_installed";
    case BrowserAutomationState::unavailable:
      return "unavailable";
  }
  return "unavailable";
}

}  // namespace platform
