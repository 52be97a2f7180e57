#pragma once
// The capture policy of one workspace, as the service sends it from "/v1/policy" and as it is
// cached in "policy.json", and the managed-capture status condensed from it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "util/record_codec.h"

namespace storage {

// The managed-capture status the interface shows and the capture switches read.
struct CaptureManaged {
  bool managed = false;
  bool allow_employee_override = false;
  bool family = false;
  std::optional<std::uint64_t> screenshot_interval_s;
  bool require_screenshots = false;
  bool require_browser_urls = false;
  bool require_activity_counts = false;
  bool browser_domain_only = false;

  bool operator==(const CaptureManaged&) const = default;

  // The status when no policy is stored: every switch off, no interval.
  static CaptureManaged unmanaged() { return {}; }

  static constexpr std::string_view record_name = "CaptureManaged";
  static constexpr auto record_fields() {
    using util::record::field;
    return std::tuple{field("managed", &CaptureManaged::managed),
                      field("allow_employee_override", &CaptureManaged::allow_employee_override),
                      field("family", &CaptureManaged::family),
                      field("screenshot_interval_s", &CaptureManaged::screenshot_interval_s),
                      field("require_screenshots", &CaptureManaged::require_screenshots),
                      field("require_browser_urls", &CaptureManaged::require_browser_urls),
                      field("require_activity_counts", &CaptureManaged::require_activity_counts),
                      field("browser_domain_only", &CaptureManaged::browser_domain_only)};
  }
};

struct Policy {
  bool managed = false;
  bool allow_employee_override = false;
  std::optional<std::uint64_t> screenshot_interval_s;
  std::optional<std::uint64_t> idle_threshold_s;
  std::optional<std::uint64_t> screenshot_retention_days;
  std::optional<std::string> kind;
  std::optional<std::string> screenshot_mode;
  std::optional<std::vector<std::string>> screenshot_skip_apps;
  bool require_screenshots = false;
  bool require_browser_urls = false;
  bool require_activity_counts = false;
  // Absent counts as true.
  std::optional<bool> browser_domain_only;

  // Field by field; the order of `screenshot_skip_apps` counts.
  bool operator==(const Policy&) const = default;

  // Exactly "family", byte for byte.
  bool is_family() const { return kind && *kind == "family"; }
  CaptureManaged status() const;

  static constexpr std::string_view record_name = "Policy";
  static constexpr auto record_fields() {
    using util::record::field;
    using util::record::kDefault;
    return std::tuple{field("managed", &Policy::managed),
                      field("allow_employee_override", &Policy::allow_employee_override, kDefault),
                      field("screenshot_interval_s", &Policy::screenshot_interval_s, kDefault),
                      field("idle_threshold_s", &Policy::idle_threshold_s, kDefault),
                      field("screenshot_retention_days", &Policy::screenshot_retention_days, kDefault),
                      field("kind", &Policy::kind, kDefault),
                      field("screenshot_mode", &Policy::screenshot_mode, kDefault),
                      field("screenshot_skip_apps", &Policy::screenshot_skip_apps, kDefault),
                      field("require_screenshots", &Policy::require_screenshots, kDefault),
                      field("require_browser_urls", &Policy::require_browser_urls, kDefault),
                      field("require_activity_counts", &Policy::require_activity_counts, kDefault),
                      field("browser_domain_only", &Policy::browser_domain_only, kDefault)};
  }
};

}  // namespace storage
