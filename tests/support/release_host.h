#pragma once
// A local update host: HTTPS on 127.0.0.1 with a certificate from a test authority made at start
// with `openssl` (or plain HTTP), serving scripted files, redirects and broken transfers.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace support {

// A certificate authority and a server certificate for 127.0.0.1 and localhost, signed by it.
struct TestAuthority {
  std::filesystem::path ca_file;
  std::filesystem::path server_cert;
  std::filesystem::path server_key;

  static TestAuthority make(const std::filesystem::path& dir);
};

struct ServedFile {
  std::string body;
  // Announce this length instead of the body's (more: the transfer is cut off after the body).
  std::optional<std::uint64_t> announced_length;
  std::string redirect_to;  // non-empty: a 302 to this address
  std::size_t chunk_size = 64 * 1024;
  std::chrono::milliseconds chunk_delay{0};
};

class ReleaseHost {
 public:
  // HTTPS with the authority's server certificate, or plain HTTP without one.
  explicit ReleaseHost(const std::optional<TestAuthority>& tls);
  ~ReleaseHost();
  ReleaseHost(const ReleaseHost&) = delete;
  ReleaseHost& operator=(const ReleaseHost&) = delete;

  void serve(const std::string& path, ServedFile file);
  std::string url(const std::string& path) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace support
