#pragma once
// The tray drawn as a status-notifier indicator (libayatana-appindicator) with a GTK menu: the
// image as the icon, the tooltip as the indicator's title, the running timer's text as its label.
// Clicks on menu items are handed to `on_click` with the item's id, on the main thread.
//
// Main thread only. Owns the indicator, its menu and the icon folder.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shell/tray_icons.h"
#include "tray/tray_backend.h"

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;

namespace shell {

class TrayIndicator final : public tray::TrayBackend {
 public:
  using ClickHandler = std::function<void(const std::string& id)>;

  // The indicator "main"; fails when the icons cannot be drawn.
  static util::Result<std::unique_ptr<TrayIndicator>> create(ClickHandler on_click);
  ~TrayIndicator() override;
  TrayIndicator(const TrayIndicator&) = delete;
  TrayIndicator& operator=(const TrayIndicator&) = delete;

  void set_icon(tray::TrayIcon icon) override;
  void set_tooltip(const std::string& tooltip) override;
  void set_title(const std::string& title) override;
  util::Status set_menu(const tray::Menu& menu) override;
  void set_enabled(std::string_view id, bool enabled) override;

 private:
  TrayIndicator(TrayIcons icons, ClickHandler on_click);
  GtkWidget* build_items(const tray::Menu& items);

  TrayIcons icons_;
  ClickHandler on_click_;
  AppIndicator* indicator_ = nullptr;
  std::map<std::string, GtkWidget*, std::less<>> items_;  // by id, in the current menu
};

}  // namespace shell
