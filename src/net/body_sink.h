#pragma once
// Where a response body goes when the caller takes it piece by piece instead of in one string.
#include <cstdint>
#include <optional>
#include <string_view>

#include "util/result.h"

namespace net {

class BodySink {
 public:
  virtual ~BodySink() = default;
  // Once, before the first chunk (also for an empty body); the length when the host announced it.
  virtual void started(std::optional<std::uint64_t> content_length) = 0;
  // An error stops the transfer and becomes its result.
  virtual util::Status chunk(std::string_view bytes) = 0;
};

}  // namespace net
