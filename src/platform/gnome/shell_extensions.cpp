#include "platform/gnome/shell_extensions.h"

#include <array>
#include <string_view>

#include "platform/gnome/extension_files.h"
#include "platform/wayland/bus_call.h"

namespace platform::gnome {
namespace {

const wayland::BusAddress kShellExtensions{"org.gnome.Shell", "/org/gnome/Shell",
                                           "org.gnome.Shell.Extensions"};

// The shell's ExtensionState values.
constexpr double kEnabled = 1;
constexpr double kError = 3;
constexpr double kOutOfDate = 4;

constexpr std::array<std::string_view, 2> kAppIndicatorUuids{"ubuntu-appindicators@ubuntu.com",
                                                             "appindicatorsupport@rgcjonas.gmail.com"};

// The shell's state of `uuid`; none when the shell does not know it (installed after its start).
std::optional<double> shell_state(GDBusConnection* bus, std::string_view uuid) {
  auto info = wayland::call(bus, kShellExtensions, "GetExtensionInfo",
                            g_variant_new("(s)", std::string(uuid).c_str()), "(a{sv})");
  if (!info) return std::nullopt;
  wayland::VariantPtr dict(g_variant_get_child_value(info->get(), 0));
  double state = 0;
  if (!g_variant_lookup(dict.get(), "state", "d", &state)) return std::nullopt;
  return state;
}

ExtensionState from_shell(double state) {
  if (state == kEnabled) return ExtensionState::active;
  if (state == kError || state == kOutOfDate) return ExtensionState::failed;
  return ExtensionState::disabled;
}

// The shell's settings, where it keeps the enabled list; none where its schema is not installed.
GSettings* shell_settings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  g_autoptr(GSettingsSchema) schema =
      source ? g_settings_schema_source_lookup(source, "org.gnome.shell", TRUE) : nullptr;
  return schema ? g_settings_new("org.gnome.shell") : nullptr;
}

bool listed_as_enabled(std::string_view uuid) {
  wayland::ObjectPtr<GSettings> settings(shell_settings());
  if (!settings) return false;
  g_auto(GStrv) enabled = g_settings_get_strv(settings.get(), "enabled-extensions");
  for (char** item = enabled; item && *item; ++item) {
    if (uuid == *item) return true;
  }
  return false;
}

bool user_extensions_off() {
  wayland::ObjectPtr<GSettings> settings(shell_settings());
  return settings && g_settings_get_boolean(settings.get(), "disable-user-extensions");
}

util::Status turn_user_extensions_on() {
  wayland::ObjectPtr<GSettings> settings(shell_settings());
  if (!settings) return util::err("GNOME Shell's settings are not installed");
  if (!g_settings_set_boolean(settings.get(), "disable-user-extensions", FALSE))
    return util::err("GNOME's switch for extensions could not be turned on");
  g_settings_sync();
  return {};
}

util::Status list_as_enabled(std::string_view uuid) {
  wayland::ObjectPtr<GSettings> settings(shell_settings());
  if (!settings) return util::err("GNOME Shell's settings are not installed");
  g_auto(GStrv) enabled = g_settings_get_strv(settings.get(), "enabled-extensions");
  g_autoptr(GStrvBuilder) builder = g_strv_builder_new();
  g_strv_builder_addv(builder, const_cast<const char**>(enabled));
  g_strv_builder_add(builder, std::string(uuid).c_str());
  g_auto(GStrv) updated = g_strv_builder_end(builder);
  if (!g_settings_set_strv(settings.get(), "enabled-extensions", updated))
    return util::err("GNOME Shell's extension list could not be changed");
  g_settings_sync();
  return {};
}

}  // namespace

const char* reason_word(ExtensionState state) {
  switch (state) {
    case ExtensionState::active:
      return "";
    case ExtensionState::disabled:
      return "disabled";
    case ExtensionState::needs_login:
      return "needs_login";
    case ExtensionState::outdated:
      return "outdated";
    case ExtensionState::extensions_off:
      return "extensions_off";
    case ExtensionState::failed:
      return "error";
    case ExtensionState::not_installed:
      break;
  }
  return "not_installed";
}

ExtensionState our_extension_state(GDBusConnection* bus, bool files_installed, ExtensionAnswer answer) {
  if (answer == ExtensionAnswer::answers) return ExtensionState::active;
  if (!files_installed) return ExtensionState::not_installed;
  if (user_extensions_off()) return ExtensionState::extensions_off;
  if (const auto state = shell_state(bus, kExtensionUuid)) {
    // Loaded and enabled but refusing us: the files written for this program start at the next
    // login. Not answering yet: it starts reporting in a moment.
    if (*state == kEnabled)
      return answer == ExtensionAnswer::refuses ? ExtensionState::needs_login : ExtensionState::active;
    // The shell judged the files it read at login; ours for its version are written since.
    if (*state == kOutOfDate) return ExtensionState::outdated;
    return from_shell(*state);
  }
  // Installed after the shell started: a Wayland shell loads it only at the next login.
  return listed_as_enabled(kExtensionUuid) ? ExtensionState::needs_login : ExtensionState::disabled;
}

util::Status enable_our_extension(GDBusConnection* bus) {
  if (user_extensions_off()) {
    if (auto on = turn_user_extensions_on(); !on) return on;
  }
  if (shell_state(bus, kExtensionUuid)) return enable_shell_extension(bus, std::string(kExtensionUuid));
  if (listed_as_enabled(kExtensionUuid)) return {};
  return list_as_enabled(kExtensionUuid);
}

ExtensionState tray_extension_state(GDBusConnection* bus, std::string* uuid) {
  if (!wayland::name_owner(bus, "org.kde.StatusNotifierWatcher").empty()) return ExtensionState::active;
  for (const auto candidate : kAppIndicatorUuids) {
    if (const auto state = shell_state(bus, candidate)) {
      if (uuid) *uuid = candidate;
      return from_shell(*state);
    }
  }
  return ExtensionState::not_installed;
}

util::Status enable_shell_extension(GDBusConnection* bus, const std::string& uuid) {
  auto enabled =
      wayland::call(bus, kShellExtensions, "EnableExtension", g_variant_new("(s)", uuid.c_str()), "(b)");
  if (!enabled) return std::move(enabled).take_error();
  gboolean done = FALSE;
  g_variant_get(enabled->get(), "(b)", &done);
  if (!done) return util::err("GNOME Shell did not enable the extension " + uuid);
  return {};
}

std::optional<std::string> shell_version(GDBusConnection* bus) {
  auto reply = wayland::call(bus, {"org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties"},
                             "Get", g_variant_new("(ss)", "org.gnome.Shell", "ShellVersion"), "(v)");
  if (!reply) return std::nullopt;
  wayland::VariantPtr boxed(g_variant_get_child_value(reply->get(), 0));
  wayland::VariantPtr value(g_variant_get_variant(boxed.get()));
  if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) return std::nullopt;
  return std::string(g_variant_get_string(value.get(), nullptr));
}

}  // namespace platform::gnome
