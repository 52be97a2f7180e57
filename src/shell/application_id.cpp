#include "shell/application_id.h"

#include <gtk/gtk.h>

namespace shell {

void name_the_application() {
  g_set_prgname(kApplicationId);
  g_set_application_name("VemtoTracking");
}

void name_the_window_class() {
  gdk_set_program_class(kApplicationId);
}

}  // namespace shell
