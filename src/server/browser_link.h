#pragma once
// BrowserLink: what the loopback server hands the shell: the port the browser extension finds it
// on and the session token the extension fetches from "/whoami".
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace server {

class LoopbackServer;

// Tried in this order; the extension probes the same list.
inline constexpr std::array<std::uint16_t, 6> kCandidatePorts{47615, 48291, 49377, 50603, 51719, 52837};

struct BrowserLink {
  std::optional<std::uint16_t> port;  // none when no candidate port was free
  std::string token;                  // 32 lowercase hex digits
  // Keeps the server running; the last copy stops it (at the end of the process).
  std::shared_ptr<const LoopbackServer> server;
};

}  // namespace server
