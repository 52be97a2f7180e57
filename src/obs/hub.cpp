#include "obs/hub.h"

#include <mutex>
#include <utility>

namespace obs {
namespace {

std::mutex& hub_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<Client>& bound() {
  static std::shared_ptr<Client> client;
  return client;
}

}  // namespace

std::shared_ptr<Client> current_client() {
  std::lock_guard lock(hub_mutex());
  return bound();
}

void bind_client(std::shared_ptr<Client> client) {
  std::shared_ptr<Client> previous;  // closed, if this was its last owner, after the lock is let go
  std::lock_guard lock(hub_mutex());
  previous = std::exchange(bound(), std::move(client));
}

}  // namespace obs
