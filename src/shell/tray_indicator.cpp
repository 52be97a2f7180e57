#include "shell/tray_indicator.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

namespace shell {
namespace {

constexpr const char* kIdKey = "orvalune-item-id";

void on_activate(GtkMenuItem* item, gpointer data) {
  const auto* handler = static_cast<const TrayIndicator::ClickHandler*>(data);
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kIdKey));
  if (id && *handler) (*handler)(id);
}

}  // namespace

util::Result<std::unique_ptr<TrayIndicator>> TrayIndicator::create(ClickHandler on_click) {
  auto icons = TrayIcons::create();
  if (!icons) return std::move(icons).take_error();
  return std::unique_ptr<TrayIndicator>(new TrayIndicator(std::move(*icons), std::move(on_click)));
}

TrayIndicator::TrayIndicator(TrayIcons icons, ClickHandler on_click)
    : icons_(std::move(icons)), on_click_(std::move(on_click)) {
  auto icon = TrayIcons::name(tray::TrayIcon::tracking);
  indicator_ = app_indicator_new_with_path("main", icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                           icons_.folder().c_str());
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
}

TrayIndicator::~TrayIndicator() {
  g_object_unref(indicator_);
}

void TrayIndicator::set_icon(tray::TrayIcon icon) {
  auto name = TrayIcons::name(icon);
  app_indicator_set_icon_full(indicator_, name.c_str(), std::string(tray::to_text(icon)).c_str());
}

void TrayIndicator::set_tooltip(const std::string& tooltip) {
  app_indicator_set_title(indicator_, tooltip.c_str());
}

void TrayIndicator::set_title(const std::string& title) {
  app_indicator_set_label(indicator_, title.c_str(), "00:00:00");
}

util::Status TrayIndicator::set_menu(const tray::Menu& menu) {
  items_.clear();
  GtkWidget* widget = build_items(menu);
  gtk_widget_show_all(widget);
  app_indicator_set_menu(indicator_, GTK_MENU(widget));  // takes the menu over
  return {};
}

void TrayIndicator::set_enabled(std::string_view id, bool enabled) {
  auto found = items_.find(id);
  if (found != items_.end()) gtk_widget_set_sensitive(found->second, enabled);
}

GtkWidget* TrayIndicator::build_items(const tray::Menu& items) {
  GtkWidget* menu = gtk_menu_new();
  for (const auto& entry : items) {
    GtkWidget* widget = nullptr;
    if (entry.is_separator()) {
      widget = gtk_separator_menu_item_new();
    } else {
      widget = gtk_menu_item_new_with_label(entry.label.c_str());
      gtk_widget_set_sensitive(widget, entry.enabled);
      if (!entry.children.empty()) {
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), build_items(entry.children));
      } else {
        g_object_set_data_full(G_OBJECT(widget), kIdKey, g_strdup(entry.id.c_str()), g_free);
        g_signal_connect(widget, "activate", G_CALLBACK(on_activate), &on_click_);
        items_[entry.id] = widget;
      }
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  return menu;
}

}  // namespace shell
