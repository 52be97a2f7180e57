#include "support/release_signing.h"

#include <stdexcept>

#include "support/child_process.h"
#include "util/atomic_file.h"
#include "util/crypto.h"

namespace support {

std::string run_tool(const std::vector<std::string>& argv) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  ChildProcess child(argv, environment);
  child.close_stdin();
  const auto deadline = ChildProcess::Clock::now() + std::chrono::seconds(60);
  child.read_stdout_until(deadline, [](const std::string&) { return false; });
  const int status = child.wait_exit(std::chrono::seconds(30));
  std::string output = child.stdout_text() + child.stderr_text();
  if (status != 0)
    throw std::runtime_error(argv.front() + " failed (" + std::to_string(status) + "): " + output);
  return output;
}

SigningKey make_signing_key(const std::filesystem::path& dir, const std::string& name) {
  SigningKey key{dir / (name + ".pub"), dir / (name + ".key"), {}};
  run_tool({"/usr/bin/minisign", "-G", "-W", "-f", "-p", key.public_file, "-s", key.secret_file});
  key.public_base64 = util::base64_encode(util::read_file(key.public_file).value());
  return key;
}

std::string sign_release(const SigningKey& key, const std::filesystem::path& file,
                         const std::string& trusted_comment, bool legacy) {
  const auto signature = file.string() + ".minisig";
  std::vector<std::string> argv{"/usr/bin/minisign", "-S", "-s",           key.secret_file, "-m", file, "-x",
                                signature,           "-t", trusted_comment};
  if (legacy) argv.push_back("-l");
  run_tool(argv);
  return util::base64_encode(util::read_file(signature).value());
}

}  // namespace support
