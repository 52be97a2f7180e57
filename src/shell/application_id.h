#pragma once
// The name the desktop knows the program by: the Wayland application id and both parts of the X11
// WM_CLASS are the desktop entry's name, so docks, task bars and window switchers match the window
// to the entry and show its name and icon.

namespace shell {

inline constexpr const char* kApplicationId = "com.halvoric.vemtotracking";

// gtk_init_check under that name, given the command line (the program reads its own arguments
// elsewhere); false when no display can be opened.
bool open_display_as_the_application(int argc, char** argv);

}  // namespace shell
