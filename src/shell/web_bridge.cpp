#include "shell/web_bridge.h"

#include <openssl/crypto.h>
#include <webkit2/webkit2.h>

#include "obs/log.h"
#include "shell/app_scheme.h"
#include "shell/bridge_message.h"
#include "shell/bridge_script.h"
#include "shell/reply_script.h"
#include "util/bounded_json.h"
#include "util/crypto.h"

namespace shell {
namespace {

// Whether `text` is a call of the top frame's bridge script, which alone knows the load's secret
// and writes it first. Checked before any parsing: other frames can post any text, and large or
// deep text would cost the main loop the time to parse it.
bool from_bridge_script(std::string_view text, std::string_view secret) {
  constexpr std::string_view kHead = R"({"secret":")";
  if (text.size() <= kHead.size() + secret.size() || !text.starts_with(kHead)) return false;
  return CRYPTO_memcmp(text.data() + kHead.size(), secret.data(), secret.size()) == 0 &&
         text[kHead.size() + secret.size()] == '"';
}

bool on_app_origin(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  const std::string_view origin(kAppOrigin);
  const std::string_view text = uri ? uri : "";
  return text.size() > origin.size() && text.starts_with(origin) && text[origin.size()] == '/';
}

std::string random_token() {
  std::array<std::uint8_t, 24> bytes{};
  util::random_bytes(bytes);
  return util::hex_lower(bytes);
}

}  // namespace

// GLib signal handlers, with access to the bridge they were connected for.
struct WebBridgeSignals {
  static void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_STARTED) static_cast<WebBridge*>(self)->renew_secret();
  }
  static void message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    auto& bridge = *static_cast<WebBridge*>(self);
    if (!jsc_value_is_string(value)) {
      bridge.refuse();
      return;
    }
    char* text = jsc_value_to_string(value);
    bridge.handle(text);
    g_free(text);
  }
  static gboolean turn(gpointer self) {
    auto& bridge = *static_cast<WebBridge*>(self);
    bridge.send_turn();
    if (!bridge.outbox_.empty()) return G_SOURCE_CONTINUE;
    bridge.turns_.release();
    return G_SOURCE_REMOVE;
  }
};

WebBridge::WebBridge(WebKitWebView* view, util::TaskLoop& loop, const commands::Dispatcher& dispatcher,
                     commands::ShellOperations& shell)
    : loop_(loop), dispatcher_(dispatcher), shell_(shell) {
  attach(view);
}

WebBridge::~WebBridge() {
  disconnect();
}

void WebBridge::attach(WebKitWebView* view) {
  disconnect();
  view_ = view;
  if (view_) {
    connect();
    return;
  }
  // Late answers and queued scripts belonged to the page that went.
  forget_page();
}

void WebBridge::connect() {
  content_ = webkit_web_view_get_user_content_manager(view_);
  g_signal_connect(content_, "script-message-received::orvalune", G_CALLBACK(WebBridgeSignals::message),
                   this);
  webkit_user_content_manager_register_script_message_handler(content_, "orvalune");
  g_signal_connect(view_, "load-changed", G_CALLBACK(WebBridgeSignals::load_changed), this);
  renew_secret();
}

void WebBridge::disconnect() {
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(content_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  content_ = nullptr;
}

void WebBridge::renew_secret() {
  secret_ = random_token();
  reply_key_ = random_token();
  // What was on its way belongs to the page that is leaving.
  forget_page();
  webkit_user_content_manager_remove_all_scripts(content_);
  // Top frame only: other frames never see the secret.
  WebKitUserScript* script =
      webkit_user_script_new(bridge_script(secret_, reply_key_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
}

void WebBridge::forget_page() {
  ++load_;
  unanswered_ = 0;
  outbox_.clear();
  turns_.reset();
  if (refused_ > 1) {
    obs::log(obs::Level::warning, "startup",
             "refused " + std::to_string(refused_) + " bridge messages in all from the page that went");
  }
  refused_ = 0;
}

// Dropped without an answer: only the top frame's bridge script waits for answers, and it never
// sent this. One line per page, so that a frame posting in a loop cannot flood the log.
void WebBridge::refuse() {
  if (refused_++ > 0) return;
  obs::log(obs::Level::warning, "startup",
           "refused a bridge message that did not come from the app's page; more from this page are "
           "counted, not logged");
}

void WebBridge::handle(const std::string& text) {
  if (!from_bridge_script(text, secret_) || !on_app_origin(view_)) {
    refuse();
    return;
  }
  auto message = parse_bridge_message(text);
  if (!message) {
    refuse();
    return;
  }
  ++unanswered_;
  last_call_ = std::chrono::steady_clock::now();
  // A page that loaded since has its own calls under the same ids: late answers are dropped.
  auto reply = [this, id = message->id, load = load_](commands::Answer a) {
    loop_.post([this, id, load, a = std::move(a)] {
      if (load != load_) return;
      settle();
      answer(id, a);
    });
  };
  if (message->too_deep) {
    reply(util::err(util::too_deep_text()));
    return;
  }
  // The scripts are made from an encoded answer on the thread that made it; the main loop only
  // hands them to the page.
  auto encoded_reply = [this, id = message->id, load = load_, key = reply_key_,
                        reply](commands::EncodedAnswer a) {
    if (!a) {
      reply(std::move(a).take_error());
      return;
    }
    auto scripts = reply_scripts(key, id, true, a->text());
    loop_.post([this, load, scripts = std::move(scripts)]() mutable {
      if (load != load_) return;
      settle();
      send_reply(std::move(scripts));
    });
  };
  if (commands::ShellOperations::is_shell_operation(message->cmd)) {
    shell_.call(message->cmd, message->args, "main", std::move(reply));
    return;
  }
  commands::CommandCall call{message->cmd, std::move(message->args), reply, std::move(encoded_reply)};
  if (!dispatcher_.dispatch(call)) reply(util::err(commands::Dispatcher::not_found_text(message->cmd)));
}

void WebBridge::settle() {
  --unanswered_;
  last_call_ = std::chrono::steady_clock::now();
}

bool WebBridge::page_busy() const {
  return unanswered_ > 0 || std::chrono::steady_clock::now() - last_call_ < kBusyAfterAnswer;
}

void WebBridge::answer(long id, const commands::Answer& answer) {
  auto value = answer.ok() ? answer.value() : nlohmann::ordered_json(answer.error());
  auto json_text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  send_reply(reply_scripts(reply_key_, id, answer.ok(), json_text));
}

void WebBridge::emit(std::string_view name, const nlohmann::ordered_json& payload) {
  auto script = "window.__ORVALUNE_NATIVE__?.event(" + nlohmann::ordered_json(name).dump() + ", " +
                payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + ");";
  loop_.post([this, script = std::move(script)]() mutable { send_event(std::move(script)); });
}

void WebBridge::send_reply(std::vector<std::string> scripts) {
  if (!view_) return;
  outbox_.add_reply(std::move(scripts));
  if (!turns_) send_turn();
}

void WebBridge::send_event(std::string script) {
  if (!view_) return;
  outbox_.add_event(std::move(script));
  if (!turns_) send_turn();
}

// Below input and drawing, so that the window stays responsive while a large answer goes out.
void WebBridge::send_turn() {
  for (const auto& script : outbox_.next_turn()) run_script(script);
  if (!outbox_.empty() && !turns_)
    turns_ = GlibSource(g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, WebBridgeSignals::turn, this, nullptr));
}

void WebBridge::run_script(std::string_view script) {
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace shell
