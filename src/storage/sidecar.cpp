#include "storage/sidecar.h"

namespace storage {

std::filesystem::path sidecar(const std::filesystem::path& path, std::string_view suffix) {
  std::string bytes = path.native();
  bytes.append(suffix);
  return bytes;
}

}  // namespace storage
