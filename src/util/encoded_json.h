#pragma once
// A value already written as JSON text, in a buffer with room before it, so that a transport can
// put its envelope around a large answer without copying it. Owns its buffer; move-only. Dropping
// a large buffer asks the allocator to hand the freed memory back to the system, since a year of
// dashboard rows would otherwise stay resident long after it was sent.
#include <cstddef>
#include <string>
#include <string_view>

namespace util {

class EncodedJson {
 public:
  // `headroom` bytes are kept free before the text for what a transport puts in front.
  explicit EncodedJson(std::size_t headroom = 0);
  ~EncodedJson();
  EncodedJson(EncodedJson&& other) noexcept;
  EncodedJson& operator=(EncodedJson&& other) noexcept;
  EncodedJson(const EncodedJson&) = delete;
  EncodedJson& operator=(const EncodedJson&) = delete;

  void reserve(std::size_t text_bytes) { buffer_.reserve(start_ + text_bytes); }
  void append(std::string_view text) { buffer_.append(text); }
  // Into the headroom when it fits; otherwise the text is moved once to make room.
  void prepend(std::string_view text);

  std::string_view text() const { return std::string_view(buffer_).substr(start_); }

 private:
  void release();

  std::string buffer_;
  std::size_t start_ = 0;
};

}  // namespace util
