#include "obs/crash_handler.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <nlohmann/json.hpp>
#include <typeinfo>

#include "obs/client.h"
#include "obs/hub.h"
#include "obs/telemetry.h"
#include "util/uuid.h"

namespace obs {
namespace {

constexpr std::array kFatalSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Everything the signal handler needs, prepared outside it.
struct SpoolTemplate {
  char path[PATH_MAX];
  char header[2048];  // the envelope header line with its line break
  std::size_t header_size;
  char payload_head[2048];  // the event payload up to the signal name
  std::size_t payload_head_size;
};

SpoolTemplate g_template;
std::atomic<bool> g_installed{false};
std::atomic<bool> g_reported{false};
struct sigaction g_previous_actions[kFatalSignals.size()];
std::terminate_handler g_previous_terminate = nullptr;
alignas(16) char g_alternate_stack[64 * 1024];
stack_t g_previous_stack{};

// Async-signal-safe text assembly into a fixed buffer.
struct Buffer {
  char* data;
  std::size_t capacity;
  std::size_t size = 0;
  void add(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length && size < capacity; ++i) data[size++] = text[i];
  }
  void add(const char* text) { add(text, std::strlen(text)); }
  void add_number(unsigned long long value) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value);
    while (count) add(&digits[--count], 1);
  }
};

const char* signal_name(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGABRT:
      return "SIGABRT";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
  }
  return "signal";
}

void write_all(int fd, const char* data, std::size_t size) {
  while (size) {
    ssize_t written = ::write(fd, data, size);
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void spool_signal_event(int signal) {
  char payload_data[4096];
  Buffer payload{payload_data, sizeof payload_data};
  payload.add(g_template.payload_head, g_template.payload_head_size);
  payload.add(signal_name(signal));
  payload.add("\"},\"timestamp\":");
  payload.add_number(static_cast<unsigned long long>(::time(nullptr)));
  payload.add("}");

  char item_data[64];
  Buffer item{item_data, sizeof item_data};
  item.add("{\"type\":\"event\",\"length\":");
  item.add_number(payload.size);
  item.add("}\n");

  int fd = ::open(g_template.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  write_all(fd, g_template.header, g_template.header_size);
  write_all(fd, item.data, item.size);
  write_all(fd, payload.data, payload.size);
  write_all(fd, "\n", 1);
  ::close(fd);
}

void on_fatal_signal(int signal) {
  if (!g_reported.exchange(true) && TELEMETRY_ALLOWED.load()) spool_signal_event(signal);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

ExceptionInfo describe_current_exception() {
  auto current = std::current_exception();
  if (!current) return {"std::terminate", "terminate called without an active exception"};
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status), &std::free);
    return {status == 0 && name ? name.get() : typeid(error).name(), error.what()};
  } catch (...) {
    return {"unknown exception", ""};
  }
}

[[noreturn]] void on_terminate() {
  if (!g_reported.exchange(true)) {
    if (auto client = current_client()) {
      Event event;
      event.level = "fatal";
      event.exception = describe_current_exception();
      event.message = "unhandled exception: " + event.exception->value;
      if (client->capture_event(std::move(event))) client->flush(std::chrono::seconds(2));
    }
  }
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

bool copy_text(char* out, std::size_t capacity, const std::string& text, std::size_t* size = nullptr) {
  if (text.size() + 1 > capacity) return false;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  if (size) *size = text.size();
  return true;
}

bool prepare_template(const std::filesystem::path& spool_dir, const Dsn& dsn, const std::string& release,
                      const std::string& environment) {
  auto event_id = util::Uuid::v4().simple();
  auto dump = [](const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  std::string header = dump({{"event_id", event_id}, {"dsn", dsn.text}}) + "\n";
  // The payload is closed by the handler: signal name, then the time.
  std::string head =
      "{\"event_id\":\"" + event_id +
      "\",\"platform\":\"native\",\"level\":\"fatal\",\"release\":" + dump(release) +
      ",\"environment\":" + dump(environment) +
      ",\"exception\":{\"values\":[{\"type\":\"fatal signal\",\"value\":\"received fatal signal\"}]}" +
      ",\"message\":{\"formatted\":\"fatal signal ";
  auto path = (spool_dir / (event_id + ".envelope")).string();
  return copy_text(g_template.path, sizeof g_template.path, path) &&
         copy_text(g_template.header, sizeof g_template.header, header, &g_template.header_size) &&
         copy_text(g_template.payload_head, sizeof g_template.payload_head, head,
                   &g_template.payload_head_size);
}

}  // namespace

std::unique_ptr<CrashHandler> CrashHandler::install(const std::filesystem::path& spool_dir, const Dsn& dsn,
                                                    const std::string& release,
                                                    const std::string& environment) {
  if (g_installed.exchange(true)) return nullptr;
  g_reported = false;
  if (!prepare_template(spool_dir, dsn, release, environment)) {
    g_installed = false;
    return nullptr;
  }
  // A stack overflow on this (the main) thread still gets its handler run.
  stack_t alternate{};
  alternate.ss_sp = g_alternate_stack;
  alternate.ss_size = sizeof g_alternate_stack;
  ::sigaltstack(&alternate, &g_previous_stack);

  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    ::sigaction(kFatalSignals[i], &action, &g_previous_actions[i]);
  g_previous_terminate = std::set_terminate(on_terminate);
  return std::unique_ptr<CrashHandler>(new CrashHandler());
}

CrashHandler::~CrashHandler() {
  std::set_terminate(g_previous_terminate);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    ::sigaction(kFatalSignals[i], &g_previous_actions[i], nullptr);
  ::sigaltstack(&g_previous_stack, nullptr);
  g_installed = false;
}

}  // namespace obs
