#pragma once
// The native end of the page's command bridge: calls arrive as script messages from the top
// frame of the app's own origin, answers and events go back by evaluating script in the page.
#include <chrono>
#include <cstdint>
#include <string>

#include "commands/dispatcher.h"
#include "commands/shell_operations.h"
#include "shell/glib_source.h"
#include "shell/page_outbox.h"
#include "util/event_sink.h"
#include "util/task_loop.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace shell {

class WebBridge final : public util::EventSink {
 public:
  // Borrows everything; all must outlive the bridge (the view until it is replaced). Call on the
  // main thread.
  WebBridge(WebKitWebView* view, util::TaskLoop& loop, const commands::Dispatcher& dispatcher,
            commands::ShellOperations& shell);
  ~WebBridge() override;
  WebBridge(const WebBridge&) = delete;
  WebBridge& operator=(const WebBridge&) = delete;

  // Serves a new view, or none (nullptr): what was on its way to the old page is dropped, and
  // events for a page that is not there are not kept (a page reads its state afresh at start).
  // Main thread.
  void attach(WebKitWebView* view);

  // Whether the page waits for an answer, or had one a moment ago (it may be about to call
  // again, as an update goes from its check to its download to its dialog). Main thread.
  bool page_busy() const;

  // Any thread.
  void emit(std::string_view name, const nlohmann::ordered_json& payload) override;

 private:
  friend struct WebBridgeSignals;

  void connect();
  void disconnect();
  void renew_secret();
  void forget_page();  // the page went: its calls, queued scripts and refusal count with it
  void refuse();
  void handle(const std::string& text);
  void settle();  // one call of the current page has its answer
  void answer(long id, const commands::Answer& answer);
  // Queues for the page; what may go at once goes now, the rest one main-loop turn at a time.
  void send_reply(std::vector<std::string> scripts);
  void send_event(std::string script);
  void send_turn();
  void run_script(std::string_view script);

  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  util::TaskLoop& loop_;
  const commands::Dispatcher& dispatcher_;
  commands::ShellOperations& shell_;
  std::string secret_;
  // Proves an answer came from here. Unlike the secret, the page never sends it anywhere, so no
  // function that page script could wrap ever sees it.
  std::string reply_key_;
  PageOutbox outbox_;
  GlibSource turns_;        // runs send_turn while the outbox holds something
  std::uint64_t load_ = 0;  // counts page loads; main thread only
  // Calls of the current page without an answer yet, and when the last call or answer was.
  static constexpr std::chrono::seconds kBusyAfterAnswer{10};
  std::size_t unanswered_ = 0;
  std::size_t refused_ = 0;  // messages of the current page that were not its bridge script's calls
  std::chrono::steady_clock::time_point last_call_{};
};

}  // namespace shell
