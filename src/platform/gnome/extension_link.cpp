#include "platform/gnome/extension_link.h"

#include "obs/log.h"
#include "platform/gnome/focus_tracker.h"
#include "platform/wayland/gio_ptr.h"

namespace platform::gnome {
namespace {

nlohmann::ordered_json to_json(GVariant* value) {
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) return g_variant_get_boolean(value) != FALSE;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) return g_variant_get_string(value, nullptr);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) return g_variant_get_int32(value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    wayland::VariantPtr inner(g_variant_get_variant(value));
    return to_json(inner.get());
  }
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_VARDICT)) {
    auto object = nlohmann::ordered_json::object();
    GVariantIter iter;
    g_variant_iter_init(&iter, value);
    const char* key = nullptr;
    GVariant* member = nullptr;
    while (g_variant_iter_next(&iter, "{&sv}", &key, &member)) {
      object[key] = to_json(member);
      g_variant_unref(member);
    }
    return object;
  }
  auto array = nlohmann::ordered_json::array();
  if (!g_variant_is_container(value)) return nullptr;
  for (gsize i = 0; i < g_variant_n_children(value); ++i) {
    wayland::VariantPtr child(g_variant_get_child_value(value, i));
    array.push_back(to_json(child.get()));
  }
  return array;
}

}  // namespace

util::Result<nlohmann::ordered_json> describe_status_icon() {
  GError* raw_error = nullptr;
  wayland::ObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  wayland::ErrorPtr error(raw_error);
  if (!bus) return util::err("no session bus");
  auto reply = call_extension(bus.get(), "StatusIcon", "(a{sv})");
  if (!reply) return std::move(reply).take_error();
  wayland::VariantPtr icon(g_variant_get_child_value(reply->get(), 0));
  return to_json(icon.get());
}

GVariant* status_variant(const StatusView& view) {
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("a(ssbi)"));
  for (const auto& item : view.items)
    g_variant_builder_add(&items, "(ssbi)", item.id.c_str(), item.label.c_str(), item.enabled, item.depth);
  GVariantBuilder status;
  g_variant_builder_init(&status, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&status, "{sv}", "icon", g_variant_new_string(view.icon.c_str()));
  g_variant_builder_add(&status, "{sv}", "tooltip", g_variant_new_string(view.tooltip.c_str()));
  g_variant_builder_add(&status, "{sv}", "title", g_variant_new_string(view.title.c_str()));
  g_variant_builder_add(&status, "{sv}", "items", g_variant_builder_end(&items));
  return g_variant_builder_end(&status);
}

void ExtensionLink::start(GDBusConnection* bus) {
  bus_ = bus;
  {
    std::lock_guard lock(mutex_);
    context_ = g_main_context_ref_thread_default();
  }
  cancellable_ = g_cancellable_new();
  signal_id_ =
      g_dbus_connection_signal_subscribe(bus, nullptr, kExtensionInterface, nullptr, kExtensionPath, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
}

void ExtensionLink::stop() {
  if (!bus_) return;
  GMainContext* context = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (wake_) {
      g_source_destroy(wake_);
      g_source_unref(std::exchange(wake_, nullptr));
    }
    activated_ = nullptr;
    shown_listener_ = nullptr;
    context = std::exchange(context_, nullptr);  // nothing is woken from now on
  }
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  g_dbus_connection_signal_unsubscribe(bus_, signal_id_);
  g_main_context_unref(context);
  bus_ = nullptr;
}

void ExtensionLink::extension_changed(const std::string& owner) {
  owner_ = owner;
  if (owner_.empty()) {
    set_shown(false);
  } else {
    send_status();
  }
}

void ExtensionLink::show(StatusView view) {
  std::lock_guard lock(mutex_);
  if (view_ == view) return;
  view_ = std::move(view);
  send_wanted_ = true;
  wake();
}

void ExtensionLink::on_activated(std::function<void(const std::string&)> activated) {
  std::lock_guard lock(mutex_);
  activated_ = std::move(activated);
}

void ExtensionLink::on_shown(std::function<void(bool)> shown) {
  std::lock_guard lock(mutex_);
  shown_listener_ = std::move(shown);
}

void ExtensionLink::activate_own_window() {
  std::lock_guard lock(mutex_);
  activate_wanted_ = true;
  wake();
}

void ExtensionLink::wake() {
  if (wake_ || !context_) return;
  wake_ = g_idle_source_new();
  g_source_set_callback(
      wake_,
      [](gpointer self) -> gboolean {
        static_cast<ExtensionLink*>(self)->run_wanted();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_source_attach(wake_, context_);
}

void ExtensionLink::run_wanted() {
  bool send = false;
  bool activate = false;
  {
    std::lock_guard lock(mutex_);
    g_source_unref(std::exchange(wake_, nullptr));
    send = std::exchange(send_wanted_, false);
    activate = std::exchange(activate_wanted_, false);
  }
  if (send) send_status();
  if (activate && !owner_.empty()) {
    g_dbus_connection_call(bus_, owner_.c_str(), kExtensionPath, kExtensionInterface, "ActivateOwnWindow",
                           nullptr, G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, cancellable_,
                           on_activated_reply, this);
  }
}

void ExtensionLink::send_status() {
  GVariant* status = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (owner_.empty() || !view_) return;
    status = status_variant(*view_);
  }
  g_dbus_connection_call(bus_, owner_.c_str(), kExtensionPath, kExtensionInterface, "SetStatus",
                         g_variant_new_tuple(&status, 1), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, cancellable_,
                         nullptr, nullptr);
}

void ExtensionLink::set_shown(bool shown) {
  if (shown_ == shown) return;
  shown_ = shown;
  std::function<void(bool)> listener;
  {
    std::lock_guard lock(mutex_);
    listener = shown_listener_;
  }
  if (listener) listener(shown);
}

void ExtensionLink::on_signal(GDBusConnection*, const char* sender, const char*, const char*,
                              const char* member, GVariant* parameters, gpointer data) {
  auto* self = static_cast<ExtensionLink*>(data);
  if (!sender || self->owner_.empty() || self->owner_ != sender) return;
  const std::string_view name(member);
  if (name == "ItemActivated" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
    const char* id = nullptr;
    g_variant_get(parameters, "(&s)", &id);
    std::function<void(const std::string&)> activated;
    {
      std::lock_guard lock(self->mutex_);
      activated = self->activated_;
    }
    if (activated) activated(id);
  } else if (name == "StatusIconShown" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
    gboolean shown = FALSE;
    g_variant_get(parameters, "(b)", &shown);
    self->set_shown(shown);
    // Not shown: the extension may have refused a status sent before it knew us.
    if (!shown) self->send_status();
  }
}

void ExtensionLink::on_activated_reply(GObject* bus, GAsyncResult* result, gpointer) {
  GError* raw_error = nullptr;
  wayland::VariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw_error));
  wayland::ErrorPtr error(raw_error);
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  gboolean found = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &found);
  if (!found) {
    obs::log(obs::Level::info, "window",
             std::string("GNOME Shell could not bring our window forward: ") +
                 (error ? error->message : "it found no window of ours"));
  }
}

}  // namespace platform::gnome
