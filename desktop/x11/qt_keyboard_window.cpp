/*
 * Asks the compositor for the keyboard on request, and watches Qt's X events for changes of active
 * window until a read finds one of the program's own active.
 */
#include "desktop/x11/qt_keyboard_window.h"

#include <QCoreApplication>

#include "desktop/x11/qt_x11.h"

namespace desktop::x11 {

KeyboardWindow::KeyboardWindow(Display* display)
    : UnseenWindow(display, QStringLiteral("taskmole keyboard"), true),
      activeRead_(display, this, [this](bool ours) { everFocused_ = everFocused_ || ours; }) {
  setObjectName(QStringLiteral("keyboard"));
  QCoreApplication::instance()->installNativeEventFilter(this);
}

KeyboardWindow::~KeyboardWindow() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool KeyboardWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  // The flag never goes back to false, so once it is set, later changes cost no read.
  if (!everFocused_ && eventType == "xcb_generic_event_t" &&
      ActiveWindowChanged(XDisplay(), message))
    activeRead_.Soon();
  return false;
}

void KeyboardWindow::AskForKeyboard() {
  if (!isVisible()) show();
  // Active already, as when the window manager gave it before this window watched.
  if (!everFocused_) activeRead_.Soon();
  activateWindow();
  // Sends the request now instead of leaving it in the connection's buffer.
  Flush(XDisplay());
}

}  // namespace desktop::x11
