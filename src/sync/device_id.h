#pragma once
// The device id the service sees: one per installation and identity, so the installation's own
// id never leaves the machine and two identities on one machine cannot be linked by it.
#include <string>
#include <string_view>

#include "auth/session.h"

namespace syncing {

// A version-8 UUID (lower-case, hyphenated) from SHA-256 over the installation's device id, the
// backend URL, the user id and the business id, each followed by one 0x00 byte.
std::string scoped_device_id(std::string_view device_id, std::string_view backend_url,
                             std::string_view user_id, std::string_view business_id);
// The same with the session's backend URL and user id.
std::string scoped_device_id(std::string_view device_id, const auth::Session& session,
                             std::string_view business_id);

}  // namespace syncing
