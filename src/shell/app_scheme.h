#pragma once
// Serves the embedded interface on the application's own origin, "app://localhost/".
typedef struct _WebKitWebContext WebKitWebContext;

namespace shell {

// Registers the "app" scheme on the context: answered from the embedded asset table, secure and
// CORS-enabled so module scripts, crypto.randomUUID and the clipboard work.
void register_app_scheme(WebKitWebContext* context);

inline constexpr const char* kAppOrigin = "app://localhost";
inline constexpr const char* kStartPage = "app://localhost/index.html";

}  // namespace shell
