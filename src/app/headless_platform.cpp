#include "app/headless_platform.h"

namespace app {

void HeadlessPlatform::pick_folder(const std::string&, commands::Reply reply) {
  reply(util::err("dialogs need a display"));
}

void HeadlessPlatform::message_dialog(const std::string&, const std::string&, const std::string&,
                                      const std::vector<std::string>&, commands::Reply reply) {
  reply(util::err("dialogs need a display"));
}

util::Status HeadlessPlatform::open_url(const std::string& url) {
  return util::err("no display to open " + url);
}

}  // namespace app
