#pragma once
// The application's 32 × 32 window icon, drawn in code: a violet square with soft corners holding
// a white circular outline with a pulse line inside.
typedef struct _GdkPixbuf GdkPixbuf;

namespace shell {

// A new reference; the caller unrefs it.
GdkPixbuf* draw_window_icon();

}  // namespace shell
