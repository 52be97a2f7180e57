#pragma once
// Keys and pointer clicks through Mutter's remote desktop, as the desktop's own input (no prompt on
// the session bus). The remote session lives as long as this object's bus connection.
#include <gio/gio.h>

#include <chrono>
#include <string>
#include <thread>

namespace support {

class RemoteKeyboard {
 public:
  RemoteKeyboard() : bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    GVariant* created =
        call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession", nullptr);
    if (!created) return;
    const char* path = nullptr;
    g_variant_get(created, "(&o)", &path);
    session_ = path;
    g_variant_unref(created);
    if (GVariant* started = call_session("Start", nullptr)) g_variant_unref(started);
    key(57);  // the first key of a new device is lost
  }
  ~RemoteKeyboard() {
    if (GVariant* stopped = call_session("Stop", nullptr)) g_variant_unref(stopped);
    if (bus_) g_object_unref(bus_);
  }
  RemoteKeyboard(const RemoteKeyboard&) = delete;
  RemoteKeyboard& operator=(const RemoteKeyboard&) = delete;

  // Presses and releases an evdev key code (1 Escape, 30 "a", 57 space).
  void key(unsigned code) {
    for (const gboolean pressed : {gboolean{TRUE}, gboolean{FALSE}}) {
      if (GVariant* done = call_session("NotifyKeyboardKeycode", g_variant_new("(ub)", code, pressed)))
        g_variant_unref(done);
    }
  }

  // Moves the pointer to (x, y) of the stage: into the top left corner first (twice: the first
  // motion of a new device may be lost), then from there.
  void point_at(int x, int y) {
    for (int i = 0; i < 2; ++i)
      notify("NotifyPointerMotionRelative", g_variant_new("(dd)", -100000.0, -100000.0));
    notify("NotifyPointerMotionRelative", g_variant_new("(dd)", double(x), double(y)));
  }
  // Moves the pointer by (dx, dy) in one step, over nothing in between.
  void move_by(int dx, int dy) {
    notify("NotifyPointerMotionRelative", g_variant_new("(dd)", double(dx), double(dy)));
  }
  // Presses and releases a pointer button (evdev code: 272 primary, 273 secondary).
  void click(int button) {
    for (const gboolean pressed : {gboolean{TRUE}, gboolean{FALSE}}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      notify("NotifyPointerButton", g_variant_new("(ib)", button, pressed));
    }
  }

  // The first failure, empty while all went well.
  const std::string& error() const { return error_; }

 private:
  void notify(const char* method, GVariant* args) {
    if (GVariant* done = call_session(method, args)) g_variant_unref(done);
  }
  GVariant* call_session(const char* method, GVariant* args) {
    if (session_.empty()) return nullptr;
    return call(session_.c_str(), "org.gnome.Mutter.RemoteDesktop.Session", method, args);
  }
  GVariant* call(const char* path, const char* interface, const char* method, GVariant* args) {
    if (!bus_) {
      if (error_.empty()) error_ = "no session bus";
      return nullptr;
    }
    GError* failure = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus_, "org.gnome.Mutter.RemoteDesktop", path, interface, method, args,
                                    nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &failure);
    if (failure) {
      if (error_.empty()) error_ = std::string(method) + ": " + failure->message;
      g_error_free(failure);
    }
    return reply;
  }

  GDBusConnection* bus_;
  std::string session_;
  std::string error_;
};

}  // namespace support
