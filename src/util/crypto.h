#pragma once
// Digests, Base64 and the CSPRNG, all through OpenSSL.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace util {

using Sha256Digest = std::array<std::uint8_t, 32>;
using Md5Digest = std::array<std::uint8_t, 16>;

Sha256Digest sha256(std::string_view data);
std::string sha256_hex(std::string_view data);  // lower case
Md5Digest md5(std::string_view data);

std::string hex_lower(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::string_view data);
// Standard alphabet with padding; nullopt for anything else.
std::optional<std::string> base64_decode(std::string_view text);

// Fills the buffer from the operating system's CSPRNG; aborts if it cannot (never returns weak bytes).
void random_bytes(std::span<std::uint8_t> out);

}  // namespace util
