#include "shell/gtk_loop.h"

#include <gtk/gtk.h>

#include <memory>

namespace shell {
namespace {

gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_task(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void GtkLoop::post(std::function<void()> task) {
  // Always queued, never run in place: g_main_context_invoke would run it at once on whichever
  // thread posts while the loop is not running (before start-up ends, during shut-down).
  // Ownership passes to GLib, which frees the task with free_task after it ran (or was dropped).
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, owned.release(), free_task);
}

void GtkLoop::quit(int exit_code) {
  post([this, exit_code] {
    if (!exit_code_) exit_code_ = exit_code;
    if (running_) gtk_main_quit();
  });
}

int GtkLoop::run() {
  if (exit_code_) return *exit_code_;
  running_ = true;
  gtk_main();
  running_ = false;
  return exit_code_.value_or(0);
}

}  // namespace shell
