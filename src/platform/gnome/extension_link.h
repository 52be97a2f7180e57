#pragma once
// What we ask of our shell extension besides the focus reports: it draws our status icon in the top
// bar where no tray host does, and brings our own window forward when a second start asks for it.
// Calls go only to the extension's name while GNOME Shell itself owns it (FocusTracker says which),
// and its signals are taken only from that owner. start(), stop() and extension_changed() run on
// the session's GlibLoop; the rest may be called from any thread.
#include <gio/gio.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/status_icon.h"
#include "util/result.h"

namespace platform::gnome {

class ExtensionLink final : public StatusIcon {
 public:
  void start(GDBusConnection* bus);
  void stop();
  // The extension's owner when GNOME Shell holds its name, else empty.
  void extension_changed(const std::string& owner);

  void show(StatusView view) override;
  void on_activated(std::function<void(const std::string& id)> activated) override;
  void on_shown(std::function<void(bool shown)> shown) override;
  void activate_own_window();

 private:
  static void on_signal(GDBusConnection*, const char* sender, const char*, const char*, const char* member,
                        GVariant* parameters, gpointer self);
  static void on_activated_reply(GObject* bus, GAsyncResult* result, gpointer self);
  void wake();                 // under mutex_: the loop does what is wanted soon
  void run_wanted();           // on the loop
  void send_status();          // on the loop
  void set_shown(bool shown);  // on the loop

  GDBusConnection* bus_ = nullptr;
  GMainContext* context_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  guint signal_id_ = 0;
  std::string owner_;   // loop thread only
  bool shown_ = false;  // loop thread only

  std::mutex mutex_;  // everything below
  std::optional<StatusView> view_;
  bool send_wanted_ = false;
  bool activate_wanted_ = false;
  GSource* wake_ = nullptr;  // attached to the loop while something is wanted
  std::function<void(const std::string&)> activated_;
  std::function<void(bool)> shown_listener_;
};

// The status as the extension takes it (a{sv}: icon, tooltip, title, items a(ssbi)); floating.
GVariant* status_variant(const StatusView& view);

// What the top bar shows of ours now, as the extension tells it to our process alone (for the test
// controls): shown, icon, title, name (the tooltip), menu_open, box [x, y, width, height] and items
// [[id, label, enabled, x, y, width, height]].
util::Result<nlohmann::ordered_json> describe_status_icon();

}  // namespace platform::gnome
