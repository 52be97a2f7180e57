#pragma once
// The process's error-reporting client, if one runs. Reports and breadcrumbs without a client go
// nowhere.
#include <memory>

namespace obs {

class Client;

std::shared_ptr<Client> current_client();
// Makes `client` the process's client; nullptr unbinds.
void bind_client(std::shared_ptr<Client> client);

}  // namespace obs
