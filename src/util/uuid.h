#pragma once
// 128-bit UUIDs: random version 4, version 8 from caller bytes, parsing and lower-case text.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace util {

class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  Uuid() = default;  // the nil UUID
  explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  static Uuid v4();
  // Version 8 ("custom"): the first 16 bytes given, with the version and variant bits set.
  static Uuid v8(std::span<const std::uint8_t, 16> bytes);
  // Accepts the hyphenated, simple (32 hex digits), braced and "urn:uuid:" forms, any case.
  static std::optional<Uuid> parse(std::string_view text);

  std::string str() const;     // hyphenated, lower case
  std::string simple() const;  // 32 hex digits, lower case
  const Bytes& bytes() const { return bytes_; }
  int version() const { return bytes_[6] >> 4; }
  bool is_nil() const { return bytes_ == Bytes{}; }

  friend bool operator==(const Uuid&, const Uuid&) = default;

 private:
  Bytes bytes_{};
};

}  // namespace util
