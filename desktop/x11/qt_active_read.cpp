/*
 * Puts off comparing the active window's id with the program's own windows to a zero-length timer;
 * a flag folds repeated requests into one.
 */
#include "desktop/x11/qt_active_read.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include "desktop/x11/qt_x11.h"

namespace desktop::x11 {

ActiveRead::ActiveRead(Display* display, QObject* context, std::function<void(bool ours)> read)
    : display_(display), context_(context), read_(std::move(read)) {}

void ActiveRead::Soon() {
  if (queued_) return;
  queued_ = true;
  QTimer::singleShot(0, context_, [this] {
    // Cleared before the callback runs, so Soon() called from inside it queues another read.
    queued_ = false;
    const unsigned long active = ActiveWindow(display_);
    bool ours = false;
    for (const QWindow* w : QGuiApplication::allWindows()) {
      if (active != 0 && w->handle() != nullptr && w->winId() == active) ours = true;
    }
    read_(ours);
  });
}

}  // namespace desktop::x11
