#pragma once
// The name the desktop knows the program by: the Wayland application id and the X11 WM_CLASS are
// both the desktop entry's name, so docks, task bars and window switchers match the window to the
// entry and show its name and icon.

namespace shell {

inline constexpr const char* kApplicationId = "com.halvoric.vemtotracking";

// Before GTK opens the display: the program name, which GTK sends as the xdg_toplevel app_id and
// as WM_CLASS's instance.
void name_the_application();
// After GTK opened the display (its start sets the class from the program name, capitalised, which
// matches no entry) and before the first window is realised: WM_CLASS's class.
void name_the_window_class();

}  // namespace shell
