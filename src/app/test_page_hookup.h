#pragma once
// The window's test page port, built only with test seams: a test that passed a socket down
// (--test-page-fd=N) runs scripts in the page and the test controls through it. Without test
// seams the flag is ignored like any other unknown one.
#include <memory>

#include "shell/test_page_port.h"

namespace shell {
class MainWindow;
class WebBridge;
}  // namespace shell

namespace app {

class Application;

// Opens the port on `fd`; it follows the window's page as it is built again. All three must
// outlive the port.
std::unique_ptr<shell::TestPagePort> open_test_page(int fd, Application& application,
                                                    shell::MainWindow& window,
                                                    const shell::WebBridge& bridge);

}  // namespace app
