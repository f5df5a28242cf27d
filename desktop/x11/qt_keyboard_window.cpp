#include "desktop/x11/qt_keyboard_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include "desktop/x11/qt_x11.h"

namespace desktop::x11 {

KeyboardWindow::KeyboardWindow(Display* display)
    : UnseenWindow(display, QStringLiteral("taskmole keyboard"), true) {
  setObjectName(QStringLiteral("keyboard"));
  QCoreApplication::instance()->installNativeEventFilter(this);
}

KeyboardWindow::~KeyboardWindow() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool KeyboardWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (!everFocused_ && eventType == "xcb_generic_event_t" &&
      ActiveWindowChanged(XDisplay(), message))
    ReadActiveSoon();
  return false;
}

void KeyboardWindow::ReadActiveSoon() {
  // Not from inside Qt's event handling: the property's reply waits for the next turn.
  if (readQueued_) return;
  readQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    readQueued_ = false;
    const unsigned long active = ActiveWindow(XDisplay());
    if (active == 0) return;
    for (const QWindow* w : QGuiApplication::allWindows()) {
      if (w->handle() != nullptr && w->winId() == active) everFocused_ = true;
    }
  });
}

void KeyboardWindow::AskForKeyboard() {
  if (!isVisible()) show();
  // Active already, as when the window manager gave it before this window watched.
  if (!everFocused_) ReadActiveSoon();
  activateWindow();
  Flush(XDisplay());
}

}  // namespace desktop::x11
