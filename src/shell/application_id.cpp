#include "shell/application_id.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace shell {

bool open_display_as_the_application(int argc, char** argv) {
  // GTK sends the program name as the xdg_toplevel app_id and WM_CLASS's instance. The class would
  // be that name with a capital first letter, set as the display opens: GTK's own --class option
  // names it before then, for the windows and their group leader alike.
  g_set_prgname(kApplicationId);
  std::string class_option = std::string("--class=") + kApplicationId;
  std::vector<char*> arguments(argv, argv + argc);
  arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), class_option.data());
  arguments.push_back(nullptr);
  int count = static_cast<int>(arguments.size()) - 1;
  char** given = arguments.data();
  return gtk_init_check(&count, &given);
}

}  // namespace shell
