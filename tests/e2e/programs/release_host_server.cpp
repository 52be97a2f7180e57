// A signed release on a local HTTPS host, for the window tests written in JavaScript: the same
// test authority, minisign key and host as the updater's integration tests.
//
//   release_host_server DIR VERSION
//
// makes the authority and the key under DIR, publishes a release of VERSION (a small shell
// script, padded so that its download takes many chunks) with its manifest, and writes one line
// {"manifestUrl", "publicKey", "caFile", "releaseSize"} to stdout: the updater settings that trust
// it. End of stdin stops the host.
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/release_host.h"
#include "support/release_signing.h"
#include "util/atomic_file.h"

namespace {

constexpr const char* kManifestPath = "/download/latest.json";
constexpr const char* kReleasePath = "/files/orvalune";

std::string release_body(const std::string& version) {
  return "#!/bin/sh\necho " + version + " > \"$HOME/ran\"\nexit 0\n# " + std::string(2 << 20, 'x') + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: release_host_server DIR VERSION\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::string version = argv[2];
  try {
    auto authority = support::TestAuthority::make(dir / "tls");
    auto key = support::make_signing_key(dir, "release");
    const auto body = release_body(version);
    const auto file = dir / "orvalune";
    if (auto written = util::write_file_atomic(file, body); !written)
      throw std::runtime_error(written.error());
    const auto signature = support::sign_release(key, file, "version:" + version);

    support::ReleaseHost host(authority);
    host.serve(kReleasePath, {.body = body});
    nlohmann::json manifest{
        {"version", version},
        {"date", "2026-12-01T10:00:00Z"},
        {"notes", "Faster start"},
        {"platforms", {{"linux-x86_64", {{"url", host.url(kReleasePath)}, {"signature", signature}}}}}};
    host.serve(kManifestPath, {.body = manifest.dump()});
    std::cout << nlohmann::json{{"manifestUrl", host.url(kManifestPath)},
                                {"publicKey", key.public_base64},
                                {"caFile", authority.ca_file},
                                {"releaseSize", body.size()}}
                     .dump()
              << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
  } catch (const std::exception& error) {
    std::cerr << "release_host_server: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
