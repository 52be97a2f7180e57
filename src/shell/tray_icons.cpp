#include "shell/tray_icons.h"

#include <cairo.h>
#include <glib.h>

#include <array>
#include <cstdlib>

namespace shell {
namespace {

constexpr int kSize = 44;

struct Colour {
  double r, g, b;
};

Colour colour_of(tray::TrayIcon icon) {
  switch (icon) {
    case tray::TrayIcon::idle:
      return {0xE0 / 255.0, 0xA4 / 255.0, 0x00 / 255.0};
    case tray::TrayIcon::paused:
      return {0xE1 / 255.0, 0x48 / 255.0, 0x3E / 255.0};
    case tray::TrayIcon::tracking:
      break;
  }
  return {0x31 / 255.0, 0xAF / 255.0, 0x5E / 255.0};
}

// A circle outline crossed by a heartbeat line, on a transparent background.
void draw(cairo_t* cr, Colour colour) {
  cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, 1.0);
  cairo_set_line_width(cr, 3.0);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_arc(cr, kSize / 2.0, kSize / 2.0, kSize / 2.0 - 3.0, 0, 2 * G_PI);
  cairo_stroke(cr);
  constexpr std::array<std::array<double, 2>, 7> pulse{
      {{4, 23}, {14, 23}, {18, 13}, {24, 33}, {28, 19}, {31, 23}, {40, 23}}};
  cairo_move_to(cr, pulse[0][0], pulse[0][1]);
  for (std::size_t i = 1; i < pulse.size(); ++i) cairo_line_to(cr, pulse[i][0], pulse[i][1]);
  cairo_stroke(cr);
}

util::Status write_png(const std::filesystem::path& path, Colour colour) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  draw(cr, colour);
  cairo_destroy(cr);
  auto written = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (written != CAIRO_STATUS_SUCCESS) {
    return util::err("cannot write tray icon " + path.string() + ": " + cairo_status_to_string(written));
  }
  return {};
}

}  // namespace

util::Result<TrayIcons> TrayIcons::create() {
  std::string pattern = (std::filesystem::path(g_get_tmp_dir()) / "orvalune-tray-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return util::err("cannot create the tray icon folder: " + pattern);
  TrayIcons icons{std::filesystem::path(pattern)};
  for (auto icon : {tray::TrayIcon::tracking, tray::TrayIcon::idle, tray::TrayIcon::paused}) {
    auto written = write_png(icons.folder_ / (name(icon) + ".png"), colour_of(icon));
    if (!written) return std::move(written).take_error();
  }
  return icons;
}

TrayIcons::TrayIcons(TrayIcons&& other) noexcept : folder_(std::exchange(other.folder_, {})) {}

TrayIcons::~TrayIcons() {
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

std::string TrayIcons::name(tray::TrayIcon icon) {
  return "orvalune-" + std::string(tray::to_text(icon));
}

}  // namespace shell
