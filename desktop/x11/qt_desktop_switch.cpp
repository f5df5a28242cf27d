#include "desktop/x11/qt_desktop_switch.h"

#include <QCoreApplication>
#include <QTimer>

#include "desktop/x11/qt_x11.h"

namespace desktop::x11 {

DesktopSwitchWatch::DesktopSwitchWatch(Display* display, std::function<void()> switchedWhileFocused)
    : display_(display),
      switched_(std::move(switchedWhileFocused)),
      activeRead_(display, this, [this](bool ours) { focused_ = ours; }) {
  QCoreApplication::instance()->installNativeEventFilter(this);
  activeRead_.Soon();
}

DesktopSwitchWatch::~DesktopSwitchWatch() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool DesktopSwitchWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  if (ActiveWindowChanged(display_, message)) {
    activeRead_.Soon();
  } else if (focused_ && RootPropertyChanged(display_, message, "_NET_CURRENT_DESKTOP")) {
    // The window manager names the desktop in view before the window it then focuses there,
    // so the last active window read is still the one of before the switch.
    QTimer::singleShot(0, this, [this] { switched_(); });
  }
  return false;
}

}  // namespace desktop::x11
