#include "shell/script_dialogs.h"

#include <webkit2/webkit2.h>

#include <string>

#include "obs/log.h"

namespace shell {
namespace {

const char* kind_name(WebKitScriptDialogType type) {
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      return "alert";
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      return "confirm";
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      return "prompt";
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      return "leave-page";
  }
  return "unknown";
}

// Answers without waiting for anyone (the main loop never blocks on a person): a confirm is
// refused, a prompt cancelled (no text set), an alert closed, a leave-page question allowed (the
// app's page never asks to stay). The message is not logged: it may hold what the person typed.
gboolean answer(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  obs::log(
      obs::Level::warning, "shell",
      std::string("the page asked a script ") + kind_name(type) + " dialog; answered without showing it");
  return TRUE;
}

}  // namespace

void answer_script_dialogs(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(answer), nullptr);
}

}  // namespace shell
