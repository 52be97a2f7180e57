# The desktop backends (one library per folder of src/platform/ named in ORV_DESKTOP_FOLDERS) and
# orvalune_probes, the factory that picks one at start.

pkg_check_modules(X11_DEPS REQUIRED IMPORTED_TARGET x11 xscrnsaver xi xext xrandr xcomposite xdamage)
file(GLOB_RECURSE X11_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/x11/*.cpp)
add_library(orvalune_x11 STATIC ${X11_SOURCES})
target_link_libraries(orvalune_x11 PUBLIC orvalune_core PkgConfig::X11_DEPS)
# Xlib's macros (Status, Bool, None) must not reach the next file of a unity batch.
set_target_properties(orvalune_x11 PROPERTIES UNITY_BUILD OFF)

# What the Wayland backends share: the compositor's registry, D-Bus through GLib's GDBus.
pkg_check_modules(WAYLAND_DEPS REQUIRED IMPORTED_TARGET wayland-client gio-2.0 gio-unix-2.0)
file(GLOB_RECURSE WAYLAND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/wayland/*.cpp)
add_library(orvalune_wayland STATIC ${WAYLAND_SOURCES})
# Private: GLib's flags (-pthread) must not reach the test programs that reuse the unit tests'
# precompiled header.
target_link_libraries(orvalune_wayland PUBLIC orvalune_core PRIVATE PkgConfig::WAYLAND_DEPS)

# GNOME Shell: our shell extension, Mutter's idle monitor, the desktop portal's screenshots.
file(GLOB_RECURSE GNOME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/gnome/*.cpp)
add_library(orvalune_gnome STATIC ${GNOME_SOURCES})
pkg_check_modules(GNOME_DEPS REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
target_link_libraries(orvalune_gnome PUBLIC orvalune_wayland PRIVATE PkgConfig::WAYLAND_DEPS PkgConfig::GNOME_DEPS)

add_library(orvalune_probes STATIC ${CMAKE_SOURCE_DIR}/src/platform/make_probes.cpp)
target_link_libraries(orvalune_probes PUBLIC orvalune_x11 orvalune_gnome)

# Our GNOME Shell extension's script parts, built into the executable, which writes the extension
# for the running shell's version into the user's extensions folder.
set(GNOME_EXTENSION_DIR ${CMAKE_SOURCE_DIR}/data/gnome-shell-extension)
set(GNOME_EXTENSION_HEADER "#pragma once\n// Generated from data/gnome-shell-extension/ by cmake/desktops.cmake.\n#include <string_view>\n\nnamespace platform::gnome {\n")
foreach(part top_bar tracker_check window_frames reporter legacy esm)
  file(READ ${GNOME_EXTENSION_DIR}/${part}.js content)
  string(APPEND GNOME_EXTENSION_HEADER "inline constexpr std::string_view k_${part}_js = R\"ORVJS(${content})ORVJS\";\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GNOME_EXTENSION_DIR}/${part}.js)
endforeach()
string(APPEND GNOME_EXTENSION_HEADER "}  // namespace platform::gnome\n")
# Written only when changed, so that an unchanged extension rebuilds nothing.
file(WRITE ${CMAKE_BINARY_DIR}/generated/gnome_extension_parts.h.new "${GNOME_EXTENSION_HEADER}")
file(COPY_FILE ${CMAKE_BINARY_DIR}/generated/gnome_extension_parts.h.new
  ${CMAKE_BINARY_DIR}/generated/gnome_extension_parts.h ONLY_IF_DIFFERENT)
