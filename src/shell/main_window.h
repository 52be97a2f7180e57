#pragma once
// The window "main": a GTK window holding the web view that shows the embedded interface.
// Created hidden; closing hides it; it backs the process's WindowModel. The first show waits until
// the page has rendered its first screen (or a few seconds have passed), so the window never
// appears blank while the web process starts.
#include <filesystem>
#include <functional>

#include "platform/window_model.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace shell {

// Settles the web engine's process-wide choices; call before any other thread may read the
// environment and before the first window.
void prepare_web_engine();

class MainWindow final : public platform::WindowBackend {
 public:
  // `model` must outlive the window. The web view keeps its data (local storage) under
  // `data_dir`. `on_quit` runs for Ctrl+Q, the application menu's Quit.
  MainWindow(platform::WindowModel& model, const std::filesystem::path& data_dir,
             std::function<void()> on_quit);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void present() override;
  void conceal() override;
  // The page rendered its first screen; a show that waited for it happens now.
  void page_ready();

  // Loads the start page from the app's own origin.
  void load_start_page();
  // No taskbar or pager entry when the Dock icon is to be hidden.
  void set_hide_dock(bool hide);
  // Moves the window with the pointer, as a title-bar drag does.
  void begin_move_drag();

  GtkWidget* widget() const { return window_; }
  WebKitWebView* web_view() const { return view_; }

 private:
  friend struct MainWindowSignals;

  void map_now();

  platform::WindowModel& model_;
  std::function<void()> on_quit_;
  GtkWidget* window_ = nullptr;  // owned by GTK once created; destroyed in the destructor
  WebKitWebView* view_ = nullptr;
  bool page_ready_ = false;
  bool show_waiting_ = false;
  unsigned ready_timeout_ = 0;  // GLib source id while a show waits; 0 otherwise
};

}  // namespace shell
