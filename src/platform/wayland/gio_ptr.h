#pragma once
// Owning pointers for the GLib objects the Wayland backends hold. Only for src/platform/ backend
// folders: it includes GLib.
#include <gio/gio.h>

#include <memory>

namespace platform::wayland {

struct VariantUnref {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
struct ObjectUnref {
  void operator()(gpointer o) const { g_object_unref(o); }
};

using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
template <class T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

}  // namespace platform::wayland
