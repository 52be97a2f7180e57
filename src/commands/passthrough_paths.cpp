#include "commands/passthrough_paths.h"
#include "util/hex_digit.h"

#include <algorithm>
#include <string>

namespace commands {
namespace {

constexpr const char* kInvalidPath = "invalid path";

// Every "%XX" escape replaced by its byte, as the service will read the path.
std::string percent_decoded(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && util::hex_digit_value(path[i + 1]) >= 0 &&
        util::hex_digit_value(path[i + 2]) >= 0) {
      out.push_back(
          static_cast<char>(util::hex_digit_value(path[i + 1]) * 16 + util::hex_digit_value(path[i + 2])));
      i += 2;
    } else {
      out.push_back(path[i]);
    }
  }
  return out;
}

bool unsafe_byte(unsigned char c) {
  return c < 0x20 || c == 0x7f || c == ' ' || c == '?' || c == '#' || c == '\\';
}

bool stays_in_area(std::string_view path) {
  if (std::any_of(path.begin(), path.end(),
                  [](char c) { return unsafe_byte(static_cast<unsigned char>(c)); }))
    return false;
  return percent_decoded(path).find("..") == std::string::npos;
}

bool plain_id_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

util::Status check_work_path(std::string_view path) {
  if (!path.starts_with("/v1/work/") || !stays_in_area(path)) return util::err(kInvalidPath);
  return {};
}

util::Status check_billing_target(std::string_view business_id, std::string_view path) {
  if (business_id.empty() || !std::all_of(business_id.begin(), business_id.end(), plain_id_char))
    return util::err(kInvalidPath);
  if (path.empty() || path.front() == '/' || !stays_in_area(path)) return util::err(kInvalidPath);
  return {};
}

}  // namespace commands
