#include "util/encoded_json.h"

#include <malloc.h>

#include <utility>

namespace util {
namespace {

// Below this, freed memory is ordinary churn that the allocator reuses soon enough.
constexpr std::size_t kTrimAbove = 4u << 20;

}  // namespace

EncodedJson::EncodedJson(std::size_t headroom) : buffer_(headroom, ' '), start_(headroom) {}

EncodedJson::~EncodedJson() {
  release();
}

EncodedJson::EncodedJson(EncodedJson&& other) noexcept
    : buffer_(std::exchange(other.buffer_, {})), start_(std::exchange(other.start_, 0)) {}

EncodedJson& EncodedJson::operator=(EncodedJson&& other) noexcept {
  if (this != &other) {
    release();
    buffer_ = std::exchange(other.buffer_, {});
    start_ = std::exchange(other.start_, 0);
  }
  return *this;
}

void EncodedJson::prepend(std::string_view text) {
  if (text.size() <= start_) {
    start_ -= text.size();
    buffer_.replace(start_, text.size(), text);
    return;
  }
  buffer_.replace(0, start_, text);
  start_ = 0;
}

void EncodedJson::release() {
  bool large = buffer_.capacity() >= kTrimAbove;
  std::string().swap(buffer_);
  start_ = 0;
  if (large) malloc_trim(0);
}

}  // namespace util
