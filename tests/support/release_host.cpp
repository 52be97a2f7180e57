#include "support/release_host.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "support/release_signing.h"
#include "util/atomic_file.h"

namespace support {

TestAuthority TestAuthority::make(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  TestAuthority made{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
  const auto ca_key = dir / "ca.key";
  const auto request = dir / "server.csr";
  const auto extensions = dir / "server.ext";
  (void)util::write_file_atomic(extensions, "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
  const std::vector<std::string> ec_key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                        "-nodes"};
  std::vector<std::string> ca{"/usr/bin/openssl", "req", "-x509"};
  ca.insert(ca.end(), ec_key.begin(), ec_key.end());
  ca.insert(ca.end(),
            {"-keyout", ca_key, "-out", made.ca_file, "-days", "2", "-subj", "/CN=orvalune test CA"});
  run_tool(ca);
  std::vector<std::string> server{"/usr/bin/openssl", "req"};
  server.insert(server.end(), ec_key.begin(), ec_key.end());
  server.insert(server.end(), {"-keyout", made.server_key, "-out", request, "-subj", "/CN=127.0.0.1"});
  run_tool(server);
  run_tool({"/usr/bin/openssl", "x509", "-req", "-in", request, "-CA", made.ca_file, "-CAkey", ca_key,
            "-CAcreateserial", "-out", made.server_cert, "-days", "2", "-extfile", extensions});
  return made;
}

struct ReleaseHost::State {
  std::unique_ptr<httplib::Server> server;
  std::string scheme;
  int port = 0;
  std::thread thread;
  std::mutex mutex;
  std::map<std::string, ServedFile> files;

  void answer(const httplib::Request& request, httplib::Response& response) {
    ServedFile file;
    {
      std::lock_guard lock(mutex);
      auto it = files.find(request.path);
      if (it == files.end()) {
        response.status = 404;
        return;
      }
      file = it->second;
    }
    if (!file.redirect_to.empty()) {
      response.set_redirect(file.redirect_to, 302);
      return;
    }
    const auto length = file.announced_length.value_or(file.body.size());
    auto body = std::make_shared<ServedFile>(std::move(file));
    response.set_content_provider(length, "application/octet-stream",
                                  [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    if (offset >= body->body.size())
                                      return false;  // announced more than there is: cut off
                                    if (body->chunk_delay.count() > 0)
                                      std::this_thread::sleep_for(body->chunk_delay);
                                    const auto size = std::min(body->chunk_size, body->body.size() - offset);
                                    return sink.write(body->body.data() + offset, size);
                                  });
  }
};

ReleaseHost::ReleaseHost(const std::optional<TestAuthority>& tls) : state_(std::make_unique<State>()) {
  if (tls) {
    state_->server = std::make_unique<httplib::SSLServer>(tls->server_cert.c_str(), tls->server_key.c_str());
    state_->scheme = "https";
  } else {
    state_->server = std::make_unique<httplib::Server>();
    state_->scheme = "http";
  }
  if (!state_->server->is_valid()) throw std::runtime_error("the test host's certificate does not load");
  auto* state = state_.get();
  state_->server->Get(".*", [state](const httplib::Request& request, httplib::Response& response) {
    state->answer(request, response);
  });
  state_->port = state_->server->bind_to_any_port("127.0.0.1");
  state_->thread = std::thread([state] { state->server->listen_after_bind(); });
}

ReleaseHost::~ReleaseHost() {
  state_->server->stop();
  state_->thread.join();
}

void ReleaseHost::serve(const std::string& path, ServedFile file) {
  std::lock_guard lock(state_->mutex);
  state_->files.insert_or_assign(path, std::move(file));
}

std::string ReleaseHost::url(const std::string& path) const {
  return state_->scheme + "://127.0.0.1:" + std::to_string(state_->port) + path;
}

}  // namespace support
