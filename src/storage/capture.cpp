#include "storage/capture.h"

#include "util/atomic_file.h"
#include "util/record_codec.h"
#include "util/uuid.h"

namespace storage {

std::filesystem::path policy_file(const std::filesystem::path& capture_dir) {
  return capture_dir / "policy.json";
}

std::filesystem::path retention_file(const std::filesystem::path& capture_dir) {
  return capture_dir / "retention-days";
}

std::optional<Policy> read_cached_policy(const std::filesystem::path& capture_dir) {
  auto text = util::read_file(policy_file(capture_dir));
  if (!text) return std::nullopt;
  auto policy = util::record::decode<Policy>(*text);
  if (!policy) return std::nullopt;
  return std::move(policy).value();
}

util::Status Capture::cache_policy(const Policy& policy) const {
  auto dir = directory();
  // A name of its own per write, so two writers never share a temporary file.
  return util::write_file_atomic(
      policy_file(dir), util::record::encode(policy),
      {.temp_path = dir / ("policy." + util::Uuid::v4().str() + ".tmp"), .flush_file = false});
}

std::optional<Policy> Capture::cached_policy() const {
  return read_cached_policy(directory());
}

}  // namespace storage
