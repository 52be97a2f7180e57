#include "update/minisign.h"

#include <fmt/format.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "util/crypto.h"

namespace update {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

util::Result<std::vector<std::string_view>> file_lines(std::string_view base64_file, std::string& storage,
                                                       std::size_t wanted, std::string_view what) {
  auto decoded = util::base64_decode(base64_file);
  if (!decoded) return util::err(fmt::format("the {} is not Base64", what));
  storage = std::move(*decoded);
  auto lines = lines_of(storage);
  if (lines.size() < wanted || !lines[0].starts_with(kUntrusted)) {
    return util::err(fmt::format("the {} is not in minisign format", what));
  }
  return lines;
}

template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, std::string_view bytes) {
  std::memcpy(out.data(), bytes.data(), N);
}

std::string key_id_text(const KeyId& id) {
  std::string text;
  for (auto it = id.rbegin(); it != id.rend(); ++it) text += fmt::format("{:02X}", *it);
  return text;
}

bool verify(const std::array<std::uint8_t, 64>& signature, std::string_view message, const PublicKey& key) {
  return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.key.data()) == 0;
}

// The whole file mapped read-only, for legacy signatures over the raw bytes.
util::Result<bool> verify_whole_file(int fd, const SignatureFile& signature, const PublicKey& key) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return util::err(fmt::format("cannot read the downloaded release: {}", std::strerror(errno)));
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size == 0) return verify(signature.signature, {}, key);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) {
    return util::err(fmt::format("cannot read the downloaded release: {}", std::strerror(errno)));
  }
  ::madvise(mapped, size, MADV_SEQUENTIAL);
  const bool good = verify(signature.signature, {static_cast<const char*>(mapped), size}, key);
  ::munmap(mapped, size);
  return good;
}

}  // namespace

util::Result<PublicKey> parse_public_key(std::string_view base64_file) {
  std::string storage;
  auto lines = file_lines(base64_file, storage, 2, "update public key");
  if (!lines) return std::move(lines).take_error();
  auto key_line = util::base64_decode((*lines)[1]);
  if (!key_line || key_line->size() != 42 || !key_line->starts_with("Ed")) {
    return util::err("the update public key is not a minisign Ed25519 key");
  }
  PublicKey key;
  copy_into(key.key_id, std::string_view(*key_line).substr(2, 8));
  copy_into(key.key, std::string_view(*key_line).substr(10, 32));
  return key;
}

util::Result<SignatureFile> parse_signature(std::string_view base64_file) {
  std::string storage;
  auto lines = file_lines(base64_file, storage, 4, "release signature");
  if (!lines) return std::move(lines).take_error();
  auto signature_line = util::base64_decode((*lines)[1]);
  auto global = util::base64_decode((*lines)[3]);
  if (!signature_line || signature_line->size() != 74 || !(*lines)[2].starts_with(kTrusted) || !global ||
      global->size() != 64) {
    return util::err("the release signature is not in minisign format");
  }
  SignatureFile signature;
  const std::string_view algorithm = std::string_view(*signature_line).substr(0, 2);
  if (algorithm != "ED" && algorithm != "Ed") {
    return util::err("the release signature uses an unknown algorithm");
  }
  signature.prehashed = algorithm == "ED";
  copy_into(signature.key_id, std::string_view(*signature_line).substr(2, 8));
  copy_into(signature.signature, std::string_view(*signature_line).substr(10, 64));
  signature.trusted_comment = std::string((*lines)[2].substr(kTrusted.size()));
  copy_into(signature.global_signature, *global);
  return signature;
}

std::optional<std::string> signed_version(std::string_view trusted_comment) {
  constexpr std::string_view kField = "version:";
  while (!trusted_comment.empty()) {
    auto end = trusted_comment.find_first_of(" \t");
    auto field = trusted_comment.substr(0, end);
    if (field.starts_with(kField) && field.size() > kField.size()) {
      return std::string(field.substr(kField.size()));
    }
    if (end == std::string_view::npos) break;
    trusted_comment.remove_prefix(end + 1);
  }
  return std::nullopt;
}

ReleaseVerifier::ReleaseVerifier(const PublicKey& key, const SignatureFile& signature)
    : key_(key), signature_(signature) {
  crypto_generichash_blake2b_init(&hash_, nullptr, 0, crypto_generichash_blake2b_BYTES_MAX);
}

util::Result<ReleaseVerifier> ReleaseVerifier::create(std::string_view public_key, std::string_view signature,
                                                      std::string_view announced_version) {
  if (sodium_init() < 0) return util::err("cannot start the signature library");
  auto key = parse_public_key(public_key);
  if (!key) return std::move(key).take_error();
  auto parsed = parse_signature(signature);
  if (!parsed) return std::move(parsed).take_error();
  if (parsed->key_id != key->key_id) {
    return util::err(fmt::format("the release is signed with another key ({}) than the update key ({})",
                                 key_id_text(parsed->key_id), key_id_text(key->key_id)));
  }
  std::string global_message(parsed->signature.begin(), parsed->signature.end());
  global_message += parsed->trusted_comment;
  if (!verify(parsed->global_signature, global_message, *key)) {
    return util::err("the release signature's trusted comment is not signed by the update key");
  }
  auto version = signed_version(parsed->trusted_comment);
  if (!version) return util::err("the signature does not specify the version it was signed for");
  if (*version != announced_version) {
    return util::err(
        fmt::format("the release was signed for version {}, but the manifest announces version {}", *version,
                    announced_version));
  }
  return ReleaseVerifier(*key, *parsed);
}

void ReleaseVerifier::update(std::string_view chunk) {
  if (!signature_.prehashed) return;
  crypto_generichash_blake2b_update(&hash_, reinterpret_cast<const unsigned char*>(chunk.data()),
                                    chunk.size());
}

util::Status ReleaseVerifier::finish(int file) {
  constexpr auto kMismatch = "the release file does not match its signature";
  if (!signature_.prehashed) {
    auto good = verify_whole_file(file, signature_, key_);
    if (!good) return std::move(good).take_error();
    return *good ? util::Status() : util::err(kMismatch);
  }
  std::array<std::uint8_t, crypto_generichash_blake2b_BYTES_MAX> digest{};
  crypto_generichash_blake2b_final(&hash_, digest.data(), digest.size());
  std::string_view message(reinterpret_cast<const char*>(digest.data()), digest.size());
  return verify(signature_.signature, message, key_) ? util::Status() : util::err(kMismatch);
}

}  // namespace update
