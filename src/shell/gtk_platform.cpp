#include "shell/gtk_platform.h"

#include <gtk/gtk.h>

#include <memory>

#include "shell/main_window.h"

namespace shell {
namespace {

// The reply travels with the dialog and is answered once, from its response signal.
struct PendingReply {
  commands::Reply reply;
  std::vector<std::string> buttons;
};

void free_pending(gpointer data, GClosure*) {
  delete static_cast<PendingReply*>(data);
}

void folder_chosen(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingReply*>(data);
  nlohmann::ordered_json answer;
  if (response == GTK_RESPONSE_ACCEPT) {
    char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (path) answer = path;
    g_free(path);
  }
  pending->reply(answer);
  g_object_unref(dialog);
}

void message_answered(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingReply*>(data);
  nlohmann::ordered_json answer;
  if (response >= 0 && static_cast<std::size_t>(response) < pending->buttons.size()) {
    answer = pending->buttons[static_cast<std::size_t>(response)];
  }
  pending->reply(answer);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

GtkMessageType message_type(const std::string& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

}  // namespace

util::Status GtkPlatform::start_window_drag() {
  window_.begin_move_drag();
  return {};
}

void GtkPlatform::window_control(commands::WindowControl control) {
  switch (control) {
    case commands::WindowControl::minimize:
      window_.minimize();
      return;
    case commands::WindowControl::toggle_maximize:
      window_.toggle_maximize();
      return;
    case commands::WindowControl::close:
      window_.request_close();
      return;
  }
}

commands::WindowState GtkPlatform::window_state() {
  return {.button_layout = window_.button_layout(), .maximized = window_.maximized()};
}

void GtkPlatform::page_ready(bool painted) {
  window_.page_ready(painted);
}

void GtkPlatform::pick_folder(const std::string& title, commands::Reply reply) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), GTK_WINDOW(window_.widget()),
                                  GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  auto pending = std::make_unique<PendingReply>(PendingReply{std::move(reply), {}});
  g_signal_connect_data(dialog, "response", G_CALLBACK(folder_chosen), pending.release(), free_pending,
                        GConnectFlags{});
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void GtkPlatform::message_dialog(const std::string& title, const std::string& message,
                                 const std::string& kind, const std::vector<std::string>& buttons,
                                 commands::Reply reply) {
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window_.widget()), GTK_DIALOG_MODAL,
                                             message_type(kind), GTK_BUTTONS_NONE, "%s", message.c_str());
  if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  std::vector<std::string> labels = buttons.empty() ? std::vector<std::string>{"Ok"} : buttons;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), labels[i].c_str(), static_cast<gint>(i));
  }
  auto pending = std::make_unique<PendingReply>(PendingReply{std::move(reply), std::move(labels)});
  g_signal_connect_data(dialog, "response", G_CALLBACK(message_answered), pending.release(), free_pending,
                        GConnectFlags{});
  gtk_widget_show(dialog);
}

util::Status GtkPlatform::open_url(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
  std::string text = error ? error->message : "unknown error";
  g_clear_error(&error);
  return util::err("failed to open " + url + ": " + text);
}

}  // namespace shell
