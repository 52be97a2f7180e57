#include "shell/window_icon.h"

#include <gtk/gtk.h>

#include <array>
#include <cmath>

namespace shell {
namespace {

constexpr int kSize = 32;

void rounded_square(cairo_t* cr, double size, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, size - radius, radius, radius, -G_PI / 2, 0);
  cairo_arc(cr, size - radius, size - radius, radius, 0, G_PI / 2);
  cairo_arc(cr, radius, size - radius, radius, G_PI / 2, G_PI);
  cairo_arc(cr, radius, radius, radius, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
}

}  // namespace

GdkPixbuf* draw_window_icon() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  rounded_square(cr, kSize, 7.0);
  cairo_set_source_rgb(cr, 0.42, 0.29, 0.88);  // violet
  cairo_fill(cr);

  cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
  cairo_set_line_width(cr, 2.0);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_arc(cr, kSize / 2.0, kSize / 2.0, 10.0, 0, 2 * G_PI);
  cairo_stroke(cr);
  constexpr std::array<std::array<double, 2>, 6> pulse{
      {{9, 16}, {13, 16}, {15, 11}, {18, 21}, {20, 16}, {23, 16}}};
  cairo_move_to(cr, pulse[0][0], pulse[0][1]);
  for (std::size_t i = 1; i < pulse.size(); ++i) cairo_line_to(cr, pulse[i][0], pulse[i][1]);
  cairo_stroke(cr);
  cairo_destroy(cr);

  GdkPixbuf* icon = gdk_pixbuf_get_from_surface(surface, 0, 0, kSize, kSize);
  cairo_surface_destroy(surface);
  return icon;
}

}  // namespace shell
