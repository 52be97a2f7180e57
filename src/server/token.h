#pragma once
// The server's session token and its comparison.
#include <string>
#include <string_view>

namespace server {

// 16 bytes of the operating system's CSPRNG as 32 lowercase hex digits.
std::string gen_token();

// Byte-for-byte equality whose time does not depend on where the texts differ.
bool tokens_equal(std::string_view given, std::string_view token);

}  // namespace server
