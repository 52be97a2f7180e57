// Another program of the same user, for the GNOME desktop tests: it takes the tracker's bus name,
// as any program can while the tracker is not running, and asks our extension all the tracker
// may ask. Prints a line per question, the method (and the window's id) then "answered" or the
// D-Bus error's name, and last "signals N": how many of the extension's signals reached it.
// Usage: gnome_bus_stranger [WINDOW_ID...]
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr const char* kExtension = "com.halvoric.VemtoTracking.Shell";
constexpr const char* kPath = "/com/halvoric/VemtoTracking/Shell";
constexpr const char* kInterface = "com.halvoric.VemtoTracking.Shell1";

// "answered", or the remote error's name.
std::string outcome(GVariant* answer, GError* error) {
  if (answer) g_variant_unref(answer);
  if (!error) return "answered";
  char* name = g_dbus_error_get_remote_error(error);
  std::string text = name ? name : error->message;
  g_free(name);
  g_error_free(error);
  return text;
}

std::string ask(GDBusConnection* bus, const char* method, GVariant* args) {
  GError* error = nullptr;
  GVariant* answer = g_dbus_connection_call_sync(bus, kExtension, kPath, kInterface, method, args, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  return outcome(answer, error);
}

// The picture of window `id`, into a memory file handed over as the tracker does; what was
// written into the file says the rest.
std::string ask_picture(GDBusConnection* bus, std::uint64_t id) {
  const int file = memfd_create("stranger-picture", MFD_CLOEXEC);
  GUnixFDList* files = g_unix_fd_list_new();
  g_unix_fd_list_append(files, file, nullptr);
  GError* error = nullptr;
  GVariant* answer = g_dbus_connection_call_with_unix_fd_list_sync(
      bus, kExtension, kPath, kInterface, "WindowPicture", g_variant_new("(th)", id, 0), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, files, nullptr, nullptr, &error);
  g_object_unref(files);
  struct stat written {};
  fstat(file, &written);
  close(file);
  return outcome(answer, error) + " (" + std::to_string(written.st_size) + " bytes written)";
}

}  // namespace

int main(int argc, char** argv) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return 2;
  int signals = 0;
  g_dbus_connection_signal_subscribe(
      bus, nullptr, kInterface, nullptr, kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*, gpointer count) {
        ++*static_cast<int*>(count);
      },
      &signals, nullptr);
  GVariant* owned = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "com.halvoric.VemtoTracking", 4u /* DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  guint32 result = 0;
  if (owned) g_variant_get(owned, "(u)", &result), g_variant_unref(owned);
  if (result != 1) {
    std::puts("the name is not free");
    return 1;
  }
  std::printf("FocusedWindow %s\n", ask(bus, "FocusedWindow", nullptr).c_str());
  std::printf("StatusIcon %s\n", ask(bus, "StatusIcon", nullptr).c_str());
  std::printf("SetStatus %s\n",
              ask(bus, "SetStatus", g_variant_new_parsed("({'icon': <'paused'>},)")).c_str());
  std::printf("ActivateOwnWindow %s\n", ask(bus, "ActivateOwnWindow", nullptr).c_str());
  for (int i = 1; i < argc; ++i) {
    const auto id = std::strtoull(argv[i], nullptr, 10);
    std::printf("WindowPicture %s %s\n", argv[i], ask_picture(bus, id).c_str());
  }
  // Signals sent to the name's new owner came before the answers; they wait in the main context.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::printf("signals %d\n", signals);
  g_object_unref(bus);
  return 0;
}
