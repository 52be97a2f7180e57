#pragma once
// Runs script in a real web view and reads back what it resolved to, over a message channel of
// the probe's own. Header-only: the shell tests and the bridge benchmark link WebKit, the rest of
// the support library does not.
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

namespace support {

class PageProbe {
 public:
  using Clock = std::chrono::steady_clock;

  // `view` must outlive the probe; `channel` names the message handler it registers.
  PageProbe(WebKitWebView* view, std::string channel) : view_(view), channel_(std::move(channel)) {
    auto* content = webkit_web_view_get_user_content_manager(view_);
    handler_ =
        g_signal_connect(content, ("script-message-received::" + channel_).c_str(), G_CALLBACK(take), this);
    webkit_user_content_manager_register_script_message_handler(content, channel_.c_str());
  }
  ~PageProbe() { g_signal_handler_disconnect(webkit_web_view_get_user_content_manager(view_), handler_); }
  PageProbe(const PageProbe&) = delete;
  PageProbe& operator=(const PageProbe&) = delete;

  // Runs `promise_script` (an expression giving a promise) in the page and turns the main loop
  // until the page reports what it resolved to, or "failed: " and the error. A call made before
  // the page's script is in place fails with a TypeError and is made again.
  std::string run(const std::string& promise_script, Clock::duration timeout) {
    const std::string post = "window.webkit.messageHandlers." + channel_ + ".postMessage";
    const std::string script = "Promise.resolve().then(() => " + promise_script + ").then((v) => " + post +
                               "(String(v)), (e) => " + post + "('failed: ' + e));";
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      arrived_ = false;
      webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                          nullptr);
      while (!arrived_ && Clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
      if (!text_.starts_with("failed: TypeError")) return text_;
      for (auto again = Clock::now() + std::chrono::milliseconds(200); Clock::now() < again;) {
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10'000);
      }
    }
    return text_;
  }

 private:
  static void take(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    auto& probe = *static_cast<PageProbe*>(self);
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    probe.text_ = text;
    g_free(text);
    probe.arrived_ = true;
  }

  WebKitWebView* view_;
  std::string channel_;
  gulong handler_ = 0;
  bool arrived_ = false;
  std::string text_;
};

}  // namespace support
