#pragma once
// Release keys and signatures made at test time with Debian's `minisign`, so the updater's
// verifier is proven against the signing tool itself.
#include <filesystem>
#include <string>
#include <vector>

namespace support {

// Runs a program to its end; throws with its output when it fails.
std::string run_tool(const std::vector<std::string>& argv);

struct SigningKey {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;
  std::string public_base64;  // Base64 of the .pub file, as the updater takes it
};

// A new key pair without a password, in `dir` under `name`.
SigningKey make_signing_key(const std::filesystem::path& dir, const std::string& name);

// Base64 of the .minisig file for `file`: prehashed, or the legacy format with `legacy`.
std::string sign_release(const SigningKey& key, const std::filesystem::path& file,
                         const std::string& trusted_comment, bool legacy = false);

}  // namespace support
