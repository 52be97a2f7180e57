#pragma once
// Screenshots through org.kde.KWin.ScreenShot2. KWin writes the raw image into a pipe we pass it;
// the pipe is read while the call waits for its answer, so a large image never stalls KWin. KWin
// answers only applications whose installed desktop entry names the interface in
// X-KDE-DBUS-Restricted-Interfaces. Backend-internal.
#include <gio/gio.h>

#include <string>

#include "platform/rgba_image.h"
#include "util/result.h"

namespace platform::kde {

util::Result<RgbaImage> capture_screen(GDBusConnection* bus, const std::string& output_name);
util::Result<RgbaImage> capture_area(GDBusConnection* bus, int x, int y, unsigned width, unsigned height);
util::Result<RgbaImage> capture_window(GDBusConnection* bus, const std::string& handle);

// The error of a capture KWin refused because no installed desktop entry of ours grants it.
bool refused_without_desktop_entry(const std::string& error);

}  // namespace platform::kde
