#pragma once
// The window "main": a GTK window holding the web view that shows the embedded interface.
// Created hidden; closing hides it on every desktop (a second start brings it back, as does the
// tray's open item); it backs the process's WindowModel. The first show waits until
// the page has rendered its first screen (or a few seconds have passed), so the window never
// appears blank while the web process starts.
//
// A window hidden for a while lets its page go (the web view and its web and network processes)
// unless the page has work to do while hidden; the next show builds the page again at the
// address it had, and the page reads its state afresh as at start, with what the page before it
// kept in the process's page memory (commands/page_memory.h). Such a show maps the window at
// once with a picture of the screen it last showed, laid over the new page until that page has
// painted its first screen.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_model.h"
#include "shell/glib_source.h"
#include "shell/last_screen.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace shell {

class MainWindow final : public platform::WindowBackend {
 public:
  // How long a hidden window keeps its page by default.
  static constexpr std::chrono::milliseconds kPageReleaseDelay = std::chrono::minutes(3);

  // `model` must outlive the window. The web view keeps its data (local storage) under
  // `data_dir`. `on_quit` runs for Ctrl+Q, the application menu's Quit.
  MainWindow(platform::WindowModel& model, std::filesystem::path data_dir, std::function<void()> on_quit);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void present(const std::string& activation_token) override;
  void conceal() override;
  // The page rendered its first screen: a show that waited for it happens now. `painted`: the
  // page has painted it too, and the picture of the last screen goes. Both happen, painted or
  // not, a few seconds after a show.
  void page_ready(bool painted);

  // Loads the start page from the app's own origin; call before the first show.
  void load_start_page();
  // No taskbar or pager entry when the Dock icon is to be hidden.
  void set_hide_dock(bool hide);
  // Moves the window with the pointer, as a title-bar drag does.
  void begin_move_drag();
  // What the window's close does (the page's button, the desktop's close): hides it, unless
  // `on_close` took it over.
  void request_close();
  void on_close(std::function<void()> handler) { close_handler_ = std::move(handler); }
  // The page's own window buttons: the system draws no title bar above the page's.
  void minimize();
  void toggle_maximize();
  bool maximized() const;
  // The desktop's layout of the window buttons, GTK's "gtk-decoration-layout".
  std::string button_layout() const;
  // Runs when either of the two above changes.
  void on_state_changed(std::function<void()> listener) { state_listener_ = std::move(listener); }

  // A hidden window lets its page go `delay` after it was hidden, unless `page_works_hidden` says
  // the page has work to do then; such a page drops its caches and is asked again after another
  // `delay`. Applies from the next hide.
  void release_page_when_hidden(std::chrono::milliseconds delay, std::function<bool()> page_works_hidden);
  // Runs each time the window was presented: where the desktop refuses a present without the
  // launcher's token, it can ask the desktop to bring the window forward itself.
  void after_present(std::function<void()> hook) { after_present_ = std::move(hook); }
  // Told the new view each time the page is built again, and nullptr just before it goes.
  void on_view_changed(std::function<void(WebKitWebView*)> listener);

  GtkWidget* widget() const { return window_; }
  WebKitWebView* web_view() const { return view_; }  // nullptr while the page is let go

 private:
  friend struct MainWindowSignals;

  void map_now();
  void build_page();
  void wait_to_release();
  void hidden_for_a_while();
  void set_view(WebKitWebView* view);
  void state_changed();

  platform::WindowModel& model_;
  std::filesystem::path data_dir_;
  std::function<void()> on_quit_;
  GtkWidget* window_ = nullptr;   // owned by GTK once created; destroyed in the destructor
  GtkWidget* overlay_ = nullptr;  // owned by the window: the page, and the last screen over it
  std::unique_ptr<LastScreen> last_screen_;
  WebKitWebView* view_ = nullptr;  // owned by the window while it holds it
  bool page_ready_ = false;
  bool show_waiting_ = false;
  std::string activation_token_;  // of the show that waits for the page
  unsigned ready_timeout_ = 0;    // GLib source id while a show waits; 0 otherwise
  std::chrono::milliseconds release_delay_ = kPageReleaseDelay;
  std::function<bool()> page_works_hidden_ = [] { return true; };
  GlibSource release_timer_;  // runs while the window is hidden and still holds its page
  std::string last_uri_;      // where the page was when it was let go
  std::vector<std::function<void(WebKitWebView*)>> view_listeners_;
  std::function<void()> after_present_;
  std::function<void()> close_handler_;
  std::function<void()> state_listener_;
};

}  // namespace shell
