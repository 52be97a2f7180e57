#include "util/encoded_json.h"

#include <cstring>
#include <utility>

namespace util {

EncodedJson::EncodedJson(std::size_t headroom) : start_(headroom), end_(headroom) {
  buffer_.reserve(headroom, 0);
}

EncodedJson::EncodedJson(EncodedJson&& other) noexcept
    : buffer_(std::move(other.buffer_)),
      start_(std::exchange(other.start_, 0)),
      end_(std::exchange(other.end_, 0)) {}

EncodedJson& EncodedJson::operator=(EncodedJson&& other) noexcept {
  if (this != &other) {
    buffer_ = std::move(other.buffer_);
    start_ = std::exchange(other.start_, 0);
    end_ = std::exchange(other.end_, 0);
  }
  return *this;
}

void EncodedJson::append(std::string_view text) {
  buffer_.reserve(end_ + text.size(), end_);
  if (!text.empty()) std::memcpy(buffer_.data() + end_, text.data(), text.size());
  end_ += text.size();
}

char* EncodedJson::room(std::size_t bytes) {
  buffer_.reserve(end_ + bytes, end_);
  return buffer_.data() + end_;
}

void EncodedJson::prepend(std::string_view text) {
  if (text.size() > start_) {
    const std::size_t shift = text.size() - start_;
    buffer_.reserve(end_ + shift, end_);
    std::memmove(buffer_.data() + start_ + shift, buffer_.data() + start_, end_ - start_);
    start_ += shift;
    end_ += shift;
  }
  start_ -= text.size();
  if (!text.empty()) std::memcpy(buffer_.data() + start_, text.data(), text.size());
}

}  // namespace util
