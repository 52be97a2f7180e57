#include "shell/last_screen.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <utility>

namespace shell {
namespace {

cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

struct PngReader {
  const std::vector<unsigned char>* bytes;
  std::size_t at = 0;
};

cairo_status_t read_png(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  if (reader->bytes->size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes->data() + reader->at, length);
  reader->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

LastScreen::LastScreen(GtkOverlay* overlay) : overlay_(overlay) {}

LastScreen::~LastScreen() {
  if (taking_) {
    g_cancellable_cancel(taking_);
    g_object_unref(taking_);
  }
}

void LastScreen::take(WebKitWebView* view) {
  forget();
  taking_ = g_cancellable_new();
  webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, taking_,
                               &LastScreen::taken, this);
}

// Runs once per take; after a cancel `self` may be gone, so nothing else is touched then.
void LastScreen::taken(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  cairo_surface_t* picture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return;
  }
  g_clear_error(&error);
  auto* screen = static_cast<LastScreen*>(self);
  g_clear_object(&screen->taking_);
  if (!picture) return;
  double scale_y = 1;
  cairo_surface_get_device_scale(picture, &screen->scale_, &scale_y);
  if (cairo_surface_write_to_png_stream(picture, append_png, &screen->png_) != CAIRO_STATUS_SUCCESS)
    screen->png_.clear();
  screen->png_.shrink_to_fit();
  cairo_surface_destroy(picture);
}

void LastScreen::forget() {
  if (taking_) {
    g_cancellable_cancel(taking_);
    g_clear_object(&taking_);
  }
  png_ = {};
}

bool LastScreen::cover() {
  uncover();
  if (png_.empty()) return false;
  PngReader reader{&png_};
  cairo_surface_t* picture = cairo_image_surface_create_from_png_stream(read_png, &reader);
  png_ = {};
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(picture);
    return false;
  }
  cairo_surface_set_device_scale(picture, scale_, scale_);
  cover_ = gtk_image_new_from_surface(picture);
  cairo_surface_destroy(picture);
  // Placed as the page lays itself out: from the top left corner.
  gtk_widget_set_halign(cover_, GTK_ALIGN_START);
  gtk_widget_set_valign(cover_, GTK_ALIGN_START);
  gtk_overlay_add_overlay(overlay_, cover_);
  gtk_widget_show(cover_);
  return true;
}

void LastScreen::uncover() {
  if (cover_) gtk_widget_destroy(std::exchange(cover_, nullptr));
}

}  // namespace shell
