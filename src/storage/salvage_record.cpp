#include "storage/salvage_record.h"

#include <charconv>
#include <random>
#include <system_error>

#include "storage/sidecar.h"
#include "util/read_file.h"

namespace storage {

namespace {

constexpr std::uint32_t kMaxMark = 0x7fffffff;  // application_id is a signed 32-bit value
constexpr std::size_t kHeaderSize = 100;
constexpr std::size_t kApplicationIdOffset = 68;
constexpr std::string_view kMagic{"SQLite format 3\0", 16};

}  // namespace

PendingRecord PendingRecord::fresh(std::string aside_name) {
  std::random_device entropy;
  std::uniform_int_distribution<std::uint32_t> draw(1, kMaxMark);
  return {.aside_name = std::move(aside_name), .mark = draw(entropy)};
}

PendingRecord PendingRecord::decode(std::string_view text) {
  const auto end_of_name = text.find('\n');
  PendingRecord record{.aside_name = std::string(text.substr(0, end_of_name))};
  if (end_of_name == std::string_view::npos) return record;
  const auto number = text.substr(end_of_name + 1);
  std::uint32_t mark = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), mark);
  if (error == std::errc() && end == number.data() + number.size() && mark <= kMaxMark) record.mark = mark;
  return record;
}

std::string PendingRecord::encode() const {
  return aside_name + "\n" + std::to_string(mark);
}

std::filesystem::path pending_record_of(const std::filesystem::path& store_path) {
  return sidecar(store_path, ".salvage-pending");
}

bool carries_mark(const std::filesystem::path& file, std::uint32_t mark) {
  if (mark == 0) return false;
  std::error_code error;
  if (std::filesystem::symlink_status(file, error).type() != std::filesystem::file_type::regular)
    return false;
  const auto header = util::read_file_start(file, kHeaderSize);
  if (!header || header->size() < kHeaderSize || !header->starts_with(kMagic)) return false;
  std::uint32_t stored = 0;
  for (std::size_t i = 0; i < 4; ++i)
    stored = (stored << 8) | static_cast<unsigned char>((*header)[kApplicationIdOffset + i]);
  return stored == mark;
}

}  // namespace storage
