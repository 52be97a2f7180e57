// The window lookups that the window tests and benchmarks share meet windows that vanish while
// they look: an X error about one of them must not end the process.
#include "support/x11_windows.h"

#include <gtest/gtest.h>

namespace {

int our_handler(Display*, XErrorEvent*) {
  return 0;
}

TEST(X11WindowLookups, OutliveAWindowThatVanished) {
  support::DisplayPtr display(XOpenDisplay(nullptr));
  ASSERT_TRUE(display);
  XSetErrorHandler(&our_handler);
  const Window root = DefaultRootWindow(display.get());
  const Window gone = XCreateSimpleWindow(display.get(), root, 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(display.get(), gone);
  XSync(display.get(), False);
  XSetErrorHandler(nullptr);  // Xlib's own, which ends the process at the first error

  EXPECT_FALSE(support::mapped(display.get(), gone));
  EXPECT_FALSE(support::find_window(display.get(), gone, "anything"));
  EXPECT_FALSE(support::find_window(display.get(), root, "no window has this name"));
  // The lookups leave the process's handler as they found it.
  XSetErrorHandler(&our_handler);
  support::mapped(display.get(), gone);
  EXPECT_EQ(XSetErrorHandler(nullptr), &our_handler);
}

}  // namespace
