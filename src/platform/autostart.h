#pragma once
// Launch at login through an XDG autostart desktop entry that starts the application with the
// single argument "--autostart".
#include <filesystem>
#include <string>

#include "util/result.h"

namespace platform {

inline constexpr const char* kAutostartArgument = "--autostart";

// Owns nothing but two paths; copies freely.
class Autostart {
 public:
  // `executable` empty means the running program, read from /proc/self/exe when enabling.
  explicit Autostart(std::filesystem::path entry_path, std::filesystem::path executable = {});

  // The entry under $XDG_CONFIG_HOME/autostart (else ~/.config/autostart) for the running program.
  static Autostart for_current_user();

  // Writes the entry in one rename step; an entry already holding the same text is left as is.
  util::Status enable() const;
  // Removes the entry; a missing entry is success.
  util::Status disable() const;

  const std::filesystem::path& entry_path() const { return entry_path_; }

 private:
  std::filesystem::path entry_path_;
  std::filesystem::path executable_;
};

// The desktop entry text that starts `executable` with "--autostart".
std::string autostart_entry(const std::filesystem::path& executable);

// True when any argument, the program path included, is exactly "--autostart".
bool launched_at_login(int argc, const char* const* argv);

}  // namespace platform
