#pragma once
// Whether the window manager's active window (_NET_ACTIVE_WINDOW) is one of the program's,
// read on the next turn of the event loop: asked from inside Qt's event handling, the
// property's reply would wait for that turn anyway. Reads asked for before it come as one.
#include <functional>

class QObject;
using Display = struct _XDisplay;

namespace desktop::x11 {

class ActiveRead final {
 public:
  // `context` owns the read: it ends with it.
  ActiveRead(Display* display, QObject* context, std::function<void(bool ours)> read);
  ActiveRead(const ActiveRead&) = delete;
  ActiveRead& operator=(const ActiveRead&) = delete;

  // `read` is called on the next turn, once for all the reads asked for until then.
  void Soon();

 private:
  Display* display_;
  QObject* context_;
  std::function<void(bool ours)> read_;
  bool queued_ = false;
};

}  // namespace desktop::x11
