#pragma once
// Reports the two ways the process can die of a fault:
// - an unhandled exception in any thread (std::terminate): captured as a "fatal" event through
//   the bound client, on the dying thread, and flushed for up to 2 s before aborting;
// - a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL): nothing can be sent from a signal
//   handler safely, so the handler only write(2)s a small envelope, prepared at install time,
//   into the spool directory; the next start sends it (SpoolSender). The signal is then raised
//   again with its default action, so the process still dies of it.
// Both test the telemetry flag at the moment of the fault. Only one handler is installed at a time.
#include <filesystem>
#include <memory>

#include "obs/dsn.h"

namespace obs {

class CrashHandler {
 public:
  // Installs the handlers; none when one is already installed.
  static std::unique_ptr<CrashHandler> install(const std::filesystem::path& spool_dir, const Dsn& dsn,
                                               const std::string& release, const std::string& environment);
  ~CrashHandler();  // restores the previous handlers
  CrashHandler(const CrashHandler&) = delete;
  CrashHandler& operator=(const CrashHandler&) = delete;

 private:
  CrashHandler() = default;
};

}  // namespace obs
