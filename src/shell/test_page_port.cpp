#include "shell/test_page_port.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <string_view>

#include <nlohmann/json.hpp>

#include "obs/log.h"
#include "util/unique_fd.h"

namespace shell {
namespace {

constexpr std::string_view kFlag = "--test-page-fd=";

using json = nlohmann::ordered_json;

}  // namespace

struct TestPagePort::State : std::enable_shared_from_this<State> {
  util::UniqueFd fd;
  guint watch = 0;
  gulong map_handler = 0;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  Controls controls;
  std::string buffer;
  bool open = true;

  // Blocking writes: the test reads every line, and answers are small.
  void write(const json& message) {
    if (!open) return;
    auto line = message.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    for (std::string_view rest = line; !rest.empty();) {
      const auto sent = ::send(fd.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) {
        open = false;
        return;
      }
      rest.remove_prefix(static_cast<std::size_t>(sent));
    }
  }

  void write_event(const char* name) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    write({{"event", name}, {"wall_ms", std::chrono::duration<double, std::milli>(now).count()}});
  }

  void control(const json& id, const json& request) {
    const auto name = request["control"].is_string() ? request["control"].get<std::string>() : std::string();
    const auto found = controls.find(name);
    if (found == controls.end()) {
      write({{"id", id}, {"ok", false}, {"error", "no such control: " + name}});
      return;
    }
    auto answer = found->second(request.contains("args") ? request["args"] : json::object());
    if (answer) {
      write({{"id", id}, {"ok", true}, {"value", std::move(*answer)}});
    } else {
      write({{"id", id}, {"ok", false}, {"error", answer.error()}});
    }
  }

  void run(const json& request) {
    const auto id = request.contains("id") ? request["id"] : json();
    if (request.contains("control")) {
      control(id, request);
      return;
    }
    if (!request.contains("script") || !request["script"].is_string()) {
      write({{"id", id}, {"ok", false}, {"error", "a request needs a string \"script\""}});
      return;
    }
    if (!view) {
      write({{"id", id}, {"ok", false}, {"error", "no page"}});
      return;
    }
    const auto script = request["script"].get<std::string>();
    struct Call {
      std::weak_ptr<State> state;
      json id;
    };
    webkit_web_view_call_async_javascript_function(
        view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Call> call(static_cast<Call*>(data));
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
          auto state = call->state.lock();
          if (!value) {
            if (state)
              state->write({{"id", call->id}, {"ok", false}, {"error", error ? error->message : "failed"}});
            g_clear_error(&error);
            return;
          }
          char* text = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
          if (state) {
            state->write({{"id", call->id},
                          {"ok", true},
                          {"value", text ? json::parse(text, nullptr, false) : json()}});
          }
          g_free(text);
          g_object_unref(value);
        },
        std::make_unique<Call>(Call{weak_from_this(), id}).release());  // owned again by the callback
  }

  void take(std::string_view chunk) {
    buffer.append(chunk);
    for (auto newline = buffer.find('\n'); newline != std::string::npos; newline = buffer.find('\n')) {
      auto request = json::parse(buffer.substr(0, newline), nullptr, false);
      buffer.erase(0, newline + 1);
      if (request.is_object()) {
        run(request);
      } else {
        write({{"id", nullptr}, {"ok", false}, {"error", "not a JSON object"}});
      }
    }
  }
};

util::Result<std::optional<int>> TestPagePort::fd_from_command_line(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument(argv[i]);
    if (!argument.starts_with(kFlag)) continue;
    auto digits = argument.substr(kFlag.size());
    int fd = -1;
    auto [end, problem] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    struct stat info {};
    if (problem != std::errc() || end != digits.data() + digits.size() || fd <= 2 ||
        ::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) {
      return util::err(std::string(argument) + " does not name an inherited socket");
    }
    return std::optional<int>(fd);
  }
  return std::optional<int>();
}

TestPagePort::TestPagePort(int fd, GtkWidget* window, WebKitWebView* view, Controls controls)
    : state_(std::make_shared<State>()) {
  state_->window = window;
  state_->view = view;
  state_->controls = std::move(controls);
  state_->fd.reset(fd);
  state_->watch = g_unix_fd_add(
      fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](int fd, GIOCondition, gpointer data) -> gboolean {
        auto* state = static_cast<State*>(data);
        char chunk[4096];
        const auto got = ::read(fd, chunk, sizeof chunk);  // what is there; the watch said there is some
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return G_SOURCE_CONTINUE;
        if (got <= 0) {
          state->open = false;
          state->watch = 0;
          return G_SOURCE_REMOVE;
        }
        state->take(std::string_view(chunk, static_cast<std::size_t>(got)));
        return G_SOURCE_CONTINUE;
      },
      state_.get());
  state_->map_handler =
      g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         static_cast<State*>(data)->write_event("window-mapped");
                         return FALSE;
                       }),
                       state_.get());
  obs::log(obs::Level::warning, "startup", "the test page port is open");
}

void TestPagePort::set_view(WebKitWebView* view) {
  if (state_->view && !view) state_->write_event("page-released");
  state_->view = view;
}

TestPagePort::~TestPagePort() {
  if (state_->watch) g_source_remove(state_->watch);
  g_signal_handler_disconnect(state_->window, state_->map_handler);
  state_->open = false;
}

}  // namespace shell
