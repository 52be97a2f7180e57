#include "commands/current_capture.h"

namespace commands {

util::Result<storage::Capture> current_capture(storage::CaptureStore& captures) {
  auto current = captures.try_current();
  if (!current) return std::move(current).take_error();
  if (!current->has_value()) return util::err(storage::kNoCaptureWorkspace);
  return std::move(**current);
}

}  // namespace commands
