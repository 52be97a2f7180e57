#include "sync/device_id.h"

#include <span>

#include "util/crypto.h"
#include "util/uuid.h"

namespace syncing {

std::string scoped_device_id(std::string_view device_id, std::string_view backend_url,
                             std::string_view user_id, std::string_view business_id) {
  std::string input;
  for (const std::string_view part : {device_id, backend_url, user_id, business_id}) {
    input += part;
    input += '\0';
  }
  const util::Sha256Digest digest = util::sha256(input);
  return util::Uuid::v8(std::span<const std::uint8_t, 16>(digest.data(), 16)).str();
}

std::string scoped_device_id(std::string_view device_id, const auth::Session& session,
                             std::string_view business_id) {
  return scoped_device_id(device_id, session.backend_url, session.view.user_id, business_id);
}

}  // namespace syncing
