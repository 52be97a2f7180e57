#pragma once
// A picture of the page as the window last showed it, taken when the window closes. When the
// page was let go meanwhile, the next show lays it over the page being built again, so the
// window shows the screen it had at once; it goes as soon as the new page has painted that screen
// (or a few seconds have passed). Kept as PNG bytes, a few hundred KiB at most, while the window
// is closed.
#include <gio/gio.h>

#include <vector>

typedef struct _GtkOverlay GtkOverlay;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace shell {

class LastScreen {
 public:
  // `overlay` holds the page and must outlive this.
  explicit LastScreen(GtkOverlay* overlay);
  ~LastScreen();  // a picture still being taken is dropped
  LastScreen(const LastScreen&) = delete;
  LastScreen& operator=(const LastScreen&) = delete;

  // Replaces the kept picture with the view's visible part, once the view has drawn it.
  void take(WebKitWebView* view);
  // A picture is being taken (the view must stay until it is).
  bool taking() const { return taking_ != nullptr; }
  // Drops the kept picture (and one being taken).
  void forget();
  // Lays the kept picture over the page and drops the bytes; false when there is none.
  bool cover();
  // Removes the picture laid over the page, if any.
  void uncover();
  bool covering() const { return cover_ != nullptr; }

 private:
  static void taken(GObject* view, GAsyncResult* result, gpointer self);

  GtkOverlay* overlay_;
  GCancellable* taking_ = nullptr;  // owned while a picture is being taken
  std::vector<unsigned char> png_;
  double scale_ = 1;            // device pixels per page pixel of the kept picture
  GtkWidget* cover_ = nullptr;  // owned by the overlay while laid over the page
};

}  // namespace shell
