#include "desktop/x11/qt_desktop_switch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include "desktop/x11/qt_x11.h"

namespace desktop::x11 {

DesktopSwitchWatch::DesktopSwitchWatch(Display* display, std::function<void()> switchedWhileFocused)
    : display_(display), switched_(std::move(switchedWhileFocused)) {
  QCoreApplication::instance()->installNativeEventFilter(this);
  ReadActiveSoon();
}

DesktopSwitchWatch::~DesktopSwitchWatch() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool DesktopSwitchWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  if (ActiveWindowChanged(display_, message)) {
    ReadActiveSoon();
  } else if (focused_ && RootPropertyChanged(display_, message, "_NET_CURRENT_DESKTOP")) {
    // The window manager names the desktop in view before the window it then focuses there,
    // so the last active window read is still the one of before the switch.
    QTimer::singleShot(0, this, [this] { switched_(); });
  }
  return false;
}

void DesktopSwitchWatch::ReadActiveSoon() {
  // Not from inside Qt's event handling: the property's reply waits for the next turn.
  if (readQueued_) return;
  readQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    readQueued_ = false;
    const unsigned long active = ActiveWindow(display_);
    focused_ = false;
    for (const QWindow* w : QGuiApplication::allWindows()) {
      if (active != 0 && w->handle() != nullptr && w->winId() == active) focused_ = true;
    }
  });
}

}  // namespace desktop::x11
