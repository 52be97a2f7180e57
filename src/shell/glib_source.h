#pragma once
// Owns a source attached to the default GLib main context: dropping it removes the source.
#include <glib.h>

#include <utility>

namespace shell {

class GlibSource {
 public:
  GlibSource() = default;
  explicit GlibSource(guint id) : id_(id) {}
  ~GlibSource() { reset(); }
  GlibSource(GlibSource&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  GlibSource& operator=(GlibSource&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }

  explicit operator bool() const { return id_ != 0; }
  void reset() {
    if (id_) g_source_remove(std::exchange(id_, 0));
  }
  // The source is ending by itself (its callback returns G_SOURCE_REMOVE): forget it.
  void release() { id_ = 0; }

 private:
  guint id_ = 0;
};

}  // namespace shell
