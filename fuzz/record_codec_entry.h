#pragma once
// One fuzzing step for the record codec, shared by the libFuzzer target and the unit test that
// replays the seed corpus. The input is read as every kind of record the service sends; for each
// kind, a refusal must carry a sane position, and an acceptance must be valid JSON whose written
// form reads back to the same written form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "storage/policy.h"
#include "sync/records/auth_records.h"
#include "sync/records/employee_records.h"
#include "sync/records/report_records.h"
#include "sync/records/screenshot_records.h"
#include "sync/records/team_records.h"
#include "util/record_codec.h"

namespace fuzz {

inline bool is_json(std::string_view text) {
  return nlohmann::json::accept(text.begin(), text.end());
}

template <class T>
bool record_holds(std::string_view text) {
  T value{};
  if (auto error = util::record::decode_into(text, value))
    return !error->message.empty() && error->line >= 1 && error->column <= text.size();
  if (!is_json(text)) return false;
  const std::string written = util::record::encode(value);
  if (!is_json(written)) return false;
  T again{};
  if (util::record::decode_into(written, again)) return false;
  return util::record::encode(again) == written;
}

// False when the codec broke one of its promises on this input.
inline bool record_codec_one(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto prepared = records::decode_prepared(text);
  return (!prepared || is_json(text)) && record_holds<storage::Policy>(text) &&
         record_holds<storage::CaptureManaged>(text) && record_holds<records::LoginResp>(text) &&
         record_holds<records::PrivacyAppsResp>(text) && record_holds<records::ReportPeriod>(text) &&
         record_holds<records::RosterResp>(text) && record_holds<records::EmployeeActivity>(text) &&
         record_holds<records::KeystrokesResp>(text) && record_holds<records::BrowserResp>(text) &&
         record_holds<records::ScreenshotPage>(text) && record_holds<records::TeamsResponse>(text) &&
         record_holds<records::MembersResponse>(text) && record_holds<records::CreateEmployeeResp>(text) &&
         record_holds<records::ScreenshotGrant>(text) && record_holds<records::ScreenshotAccepted>(text) &&
         record_holds<records::ScreenshotUploadError>(text);
}

}  // namespace fuzz
