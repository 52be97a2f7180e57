#include "shell/close_notice.h"

#include <utility>

namespace shell {

CloseNotice::CloseNotice(platform::WindowModel& window, std::function<void(bool)> tell)
    : window_(window), tell_(std::move(tell)) {}

void CloseNotice::close() {
  if (showing_ || told_ || icon_visible_) {
    end(true);
    return;
  }
  told_ = showing_ = true;
  shows_when_told_ = window_.shows();
  tell_(true);
  hide_later_ = GlibSource(g_timeout_add_seconds(
      static_cast<guint>(kHideAfter.count()),
      [](gpointer self) -> gboolean {
        auto* notice = static_cast<CloseNotice*>(self);
        notice->hide_later_.release();
        // Shown again meanwhile (a second start): the person wants the window.
        notice->end(notice->window_.shows() == notice->shows_when_told_);
        return G_SOURCE_REMOVE;
      },
      this));
}

void CloseNotice::end(bool hide) {
  hide_later_.reset();
  if (std::exchange(showing_, false)) tell_(false);
  if (hide) window_.close_requested();
}

}  // namespace shell
