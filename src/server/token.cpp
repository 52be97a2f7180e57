#include "server/token.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "obs/log.h"
#include "util/crypto.h"

namespace server {

std::string gen_token() {
  std::array<std::uint8_t, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    // Start-up stops: a guessable token would hand the store to any local process.
    obs::log(obs::Level::error, "server", "OS CSPRNG unavailable");
    std::abort();
  }
  return util::hex_lower(bytes);
}

bool tokens_equal(std::string_view given, std::string_view token) {
  // The length is no secret: every token has 32 digits.
  return given.size() == token.size() && CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

}  // namespace server
