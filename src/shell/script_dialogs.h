#pragma once
// The page's script dialogs (alert, confirm, prompt, leave-page) never reach the screen: WebKit's
// own box would be titled with the page's address. The page asks with its own dialogs; any that
// still arrives is answered at once, as if dismissed, and logged.
typedef struct _WebKitWebView WebKitWebView;

namespace shell {

void answer_script_dialogs(WebKitWebView* view);

}  // namespace shell
