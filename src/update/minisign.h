#pragma once
// Release signatures in minisign's format, checked with libsodium: the key id, the file signature
// (prehashed "ED": Ed25519 over the file's BLAKE2b-512; legacy "Ed": Ed25519 over the file itself)
// and the global signature over the file signature and the trusted comment.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sodium.h>

#include "util/result.h"

namespace update {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct SignatureFile {
  bool prehashed = true;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// Both take the Base64 of the whole file (comment lines included), as the configuration and the
// manifest carry them.
util::Result<PublicKey> parse_public_key(std::string_view base64_file);
util::Result<SignatureFile> parse_signature(std::string_view base64_file);

// The "version:" field of a trusted comment ("timestamp:1700000000\tfile:orvalune\tversion:1.7.23").
std::optional<std::string> signed_version(std::string_view trusted_comment);

// Checks one release file as it streams in.
class ReleaseVerifier {
 public:
  // Checks everything but the file itself: the key id, the global signature and that the trusted
  // comment names `announced_version`.
  static util::Result<ReleaseVerifier> create(std::string_view public_key, std::string_view signature,
                                              std::string_view announced_version);

  void update(std::string_view chunk);
  // Checks the file signature; the open `file` holds the bytes given to update() (legacy
  // signatures read it whole).
  util::Status finish(int file);

 private:
  ReleaseVerifier(const PublicKey& key, const SignatureFile& signature);

  PublicKey key_;
  SignatureFile signature_;
  crypto_generichash_blake2b_state hash_{};
};

}  // namespace update
