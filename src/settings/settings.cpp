#include "settings/settings.h"

#include "util/json_mismatch.h"

#include <array>
#include <cstddef>
#include <limits>
#include <set>

namespace settings {
namespace {

using nlohmann::json;

// The first this many fields must be present in the object form and the positional form.
constexpr std::size_t kRequiredFields = 5;
constexpr std::size_t kFieldCount = 22;
constexpr std::string_view kExpectedStruct = "struct Settings";

// Calls f(key, field) for every field, in declaration order.
template <class S, class F>
void visit_fields(S& s, F&& f) {
  f("theme", s.theme);
  f("idle_threshold_s", s.idle_threshold_s);
  f("screenshot_interval_s", s.screenshot_interval_s);
  f("screenshot_retention_days", s.screenshot_retention_days);
  f("domain_only", s.domain_only);
  f("native_browser_tracking", s.native_browser_tracking);
  f("hide_dock", s.hide_dock);
  f("capture_screenshots", s.capture_screenshots);
  f("screenshot_mode", s.screenshot_mode);
  f("screenshot_skip_apps", s.screenshot_skip_apps);
  f("count_keystrokes", s.count_keystrokes);
  f("consented", s.consented);
  f("screenshot_consented", s.screenshot_consented);
  f("activity_counts_consented", s.activity_counts_consented);
  f("workspace_browser_consented", s.workspace_browser_consented);
  f("capture_consent_version", s.capture_consent_version);
  f("local_only", s.local_only);
  f("onboarding_completed", s.onboarding_completed);
  f("device_id", s.device_id);
  f("launch_on_login", s.launch_on_login);
  f("launch_minimized", s.launch_minimized);
  f("locale", s.locale);
}

bool is_field(std::string_view key) {
  static const Settings kDefaults;
  bool found = false;
  visit_fields(kDefaults, [&](std::string_view name, const auto&) { found = found || name == key; });
  return found;
}

util::Status invalid_type(const json& value, std::string_view expected) {
  return util::err(util::invalid_type(value, expected));
}

// An unsigned integer no larger than `max`; negative numbers and any float are refused.
util::Status read_unsigned(const json& value, std::uint64_t max, std::string_view type_name,
                           std::uint64_t& out) {
  if (!value.is_number_integer()) return invalid_type(value, type_name);
  auto out_of_range = [&] {
    return util::err("invalid value: " + util::describe_unexpected(value) + ", expected " +
                     std::string(type_name));
  };
  std::uint64_t number = 0;
  if (value.is_number_unsigned()) {
    number = value.get<std::uint64_t>();
  } else if (auto signed_number = value.get<std::int64_t>(); signed_number >= 0) {
    number = static_cast<std::uint64_t>(signed_number);
  } else {
    return out_of_range();
  }
  if (number > max) return out_of_range();
  out = number;
  return {};
}

util::Status read_value(const json& value, std::uint64_t& out) {
  return read_unsigned(value, std::numeric_limits<std::uint64_t>::max(), "u64", out);
}

util::Status read_value(const json& value, std::uint8_t& out) {
  std::uint64_t wide = 0;
  if (auto status = read_unsigned(value, std::numeric_limits<std::uint8_t>::max(), "u8", wide); !status)
    return status;
  out = static_cast<std::uint8_t>(wide);
  return {};
}

util::Status read_value(const json& value, bool& out) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  out = value.get<bool>();
  return {};
}

util::Status read_value(const json& value, std::string& out) {
  if (!value.is_string()) return invalid_type(value, "a string");
  out = value.get<std::string>();
  return {};
}

util::Status read_value(const json& value, std::vector<std::string>& out) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<std::string> names;
  names.reserve(value.size());
  for (const auto& element : value) {
    if (auto status = read_value(element, names.emplace_back()); !status) return status;
  }
  out = std::move(names);
  return {};
}

util::Error invalid_length(std::size_t length) {
  return util::err("invalid length " + std::to_string(length) + ", expected " + std::string(kExpectedStruct) +
                   " with " + std::to_string(kFieldCount) + " elements");
}

util::Result<Settings> read_object(const json& object) {
  Settings settings;
  util::Status status;
  std::size_t index = 0;
  visit_fields(settings, [&](std::string_view key, auto& field) {
    bool required = index++ < kRequiredFields;
    if (!status) return;
    auto found = object.find(key);
    if (found != object.end()) {
      status = read_value(*found, field);
    } else if (required) {
      status = util::err("missing field `" + std::string(key) + "`");
    }
  });
  if (!status) return std::move(status).take_error();
  return settings;
}

util::Result<Settings> read_positional(const json& array) {
  if (array.size() < kRequiredFields || array.size() > kFieldCount) return invalid_length(array.size());
  Settings settings;
  util::Status status;
  std::size_t index = 0;
  visit_fields(settings, [&](std::string_view, auto& field) {
    if (status && index < array.size()) status = read_value(array[index], field);
    ++index;
  });
  if (!status) return std::move(status).take_error();
  return settings;
}

// nlohmann prefixes its messages with "[json.exception.<kind>.<id>] ".
std::string without_exception_tag(std::string_view message) {
  if (message.starts_with('[')) {
    if (auto end = message.find("] "); end != std::string_view::npos) message.remove_prefix(end + 2);
  }
  return std::string(message);
}

}  // namespace

nlohmann::ordered_json settings_to_json(const Settings& settings) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  visit_fields(settings, [&](std::string_view key, const auto& field) { object[std::string(key)] = field; });
  return object;
}

util::Result<Settings> settings_from_json(const json& value) {
  if (value.is_object()) return read_object(value);
  if (value.is_array()) return read_positional(value);
  return invalid_type(value, kExpectedStruct).take_error();
}

util::Result<Settings> parse_settings(std::string_view text) {
  // The parsed object keeps only the last of repeated keys, so repeats are caught while parsing.
  std::set<std::string, std::less<>> seen;
  std::string duplicate;
  json::parser_callback_t note_duplicates = [&](int depth, json::parse_event_t event, json& parsed) {
    if (depth == 1 && event == json::parse_event_t::key && duplicate.empty()) {
      const auto& key = parsed.get_ref<const std::string&>();
      if (is_field(key) && !seen.insert(key).second) duplicate = key;
    }
    return true;
  };
  json value;
  try {
    value = json::parse(text, note_duplicates);
  } catch (const json::exception& e) {
    return util::err(without_exception_tag(e.what()));
  }
  if (!duplicate.empty()) return util::err("duplicate field `" + duplicate + "`");
  return settings_from_json(value);
}

}  // namespace settings
