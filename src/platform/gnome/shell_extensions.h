#pragma once
// What GNOME Shell says about extensions: ours (the window reporter) and the AppIndicator one the
// tray needs. Enabling happens only on the person's request from the permissions screen.
#include <gio/gio.h>

#include <optional>
#include <string>

#include "util/result.h"

namespace platform::gnome {

// As the permissions screen words it; `active` is granted.
// `outdated`: the shell runs files of ours from before its upgrade, already replaced, until the
// next login. `extensions_off`: GNOME's switch for all extensions (disable-user-extensions) is off.
enum class ExtensionState { active, disabled, needs_login, outdated, extensions_off, failed, not_installed };

const char* reason_word(ExtensionState state);

// What our extension does for us: answers, refuses us though our bus name is ours (the shell
// loaded it for our program at another path), or neither (not loaded, or not yet heard from).
enum class ExtensionAnswer { answers, refuses, silent };

// Our extension, from its answer, the shell's and the enabled list in the shell's settings.
ExtensionState our_extension_state(GDBusConnection* bus, bool files_installed, ExtensionAnswer answer);

// Enables our extension, and GNOME's switch for all extensions when it is off: at once when the
// shell has loaded it, else in the shell's settings so that it starts with the next login.
util::Status enable_our_extension(GDBusConnection* bus);

// The tray's host: `active` while a StatusNotifier watcher is on the bus, else the state of an
// installed AppIndicator extension, else not_installed. `uuid` receives the extension found.
ExtensionState tray_extension_state(GDBusConnection* bus, std::string* uuid);

util::Status enable_shell_extension(GDBusConnection* bus, const std::string& uuid);

// The running shell's version text ("43.9"); none when no shell answers.
std::optional<std::string> shell_version(GDBusConnection* bus);

}  // namespace platform::gnome
