#include "platform/wayland/glib_loop.h"

#include <future>
#include <thread>

#include <glib.h>

namespace platform::wayland {

struct GlibLoop::State {
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  std::thread::id thread_id;
  std::jthread thread;

  ~State() {
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }
};

namespace {

struct Call {
  const std::function<void()>* task;
  std::promise<void> done;
};

gboolean run_call(gpointer data) {
  auto* call = static_cast<Call*>(data);
  (*call->task)();
  call->done.set_value();
  return G_SOURCE_REMOVE;
}

}  // namespace

GlibLoop::GlibLoop() : state_(std::make_unique<State>()) {
  std::promise<void> running;
  auto started = running.get_future();
  state_->thread = std::jthread([state = state_.get(), &running] {
    g_main_context_push_thread_default(state->context);
    state->thread_id = std::this_thread::get_id();
    GSource* idle = g_idle_source_new();
    g_source_set_callback(
        idle,
        [](gpointer data) {
          static_cast<std::promise<void>*>(data)->set_value();
          return G_SOURCE_REMOVE;
        },
        &running, nullptr);
    g_source_attach(idle, state->context);
    g_source_unref(idle);
    g_main_loop_run(state->loop);
    // Sources still pending (replies to calls in flight) are dropped with the context.
    g_main_context_pop_thread_default(state->context);
  });
  started.wait();
}

GlibLoop::~GlibLoop() {
  g_main_loop_quit(state_->loop);
  g_main_context_wakeup(state_->context);
  state_->thread.join();
}

void GlibLoop::run(const std::function<void()>& task) {
  if (std::this_thread::get_id() == state_->thread_id) {
    task();
    return;
  }
  Call call{&task, {}};
  auto done = call.done.get_future();
  g_main_context_invoke(state_->context, run_call, &call);
  done.wait();
}

}  // namespace platform::wayland
