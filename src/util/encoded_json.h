#pragma once
// A value already written as JSON text, in a buffer with room before it, so that a transport can
// put its envelope around a large answer without copying it. Owns its buffer (a PageBuffer, so a
// year of dashboard rows costs few page faults and its memory goes back to the system as soon as
// the answer is dropped); move-only.
#include <cstddef>
#include <string_view>

#include "util/page_buffer.h"

namespace util {

class EncodedJson {
 public:
  // `headroom` bytes are kept free before the text for what a transport puts in front.
  explicit EncodedJson(std::size_t headroom = 0);
  EncodedJson(EncodedJson&& other) noexcept;
  EncodedJson& operator=(EncodedJson&& other) noexcept;
  EncodedJson(const EncodedJson&) = delete;
  EncodedJson& operator=(const EncodedJson&) = delete;

  void reserve(std::size_t text_bytes) { buffer_.reserve(start_ + text_bytes, end_); }
  void append(std::string_view text);
  // Room for up to `bytes` more after the text, to be written in place and then taken in with
  // `commit`: a row written piece by piece costs one capacity check instead of one per piece.
  char* room(std::size_t bytes);
  void commit(char* written_end) { end_ = static_cast<std::size_t>(written_end - buffer_.data()); }
  // Into the headroom when it fits; otherwise the text is moved once to make room.
  void prepend(std::string_view text);

  std::string_view text() const { return {buffer_.data() + start_, end_ - start_}; }
  // See PageBuffer::own_mapping.
  bool in_own_pages() const { return buffer_.own_mapping(); }

 private:
  PageBuffer buffer_;
  std::size_t start_ = 0;  // where the text begins
  std::size_t end_ = 0;    // one past its last byte
};

}  // namespace util
