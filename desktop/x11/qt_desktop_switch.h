#pragma once
// Under XWayland the game hears keys only while its keyboard window has the compositor's
// keyboard. That window is on every virtual desktop, but KWin hands the keyboard on a desktop
// switched to only to a window that Alt-Tab lists, which it is not: the player who switches
// desktops while playing finds the game there, deaf. So when the desktop in view changes while
// a window of the game has the keyboard, the game asks for it again; with the keyboard
// elsewhere, it asks nothing.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>

#include "desktop/x11/qt_active_read.h"

using Display = struct _XDisplay;

namespace desktop::x11 {

class DesktopSwitchWatch final : public QObject, public QAbstractNativeEventFilter {
 public:
  DesktopSwitchWatch(Display* display, std::function<void()> switchedWhileFocused);
  ~DesktopSwitchWatch() override;
  DesktopSwitchWatch(const DesktopSwitchWatch&) = delete;
  DesktopSwitchWatch& operator=(const DesktopSwitchWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  Display* display_;
  std::function<void()> switched_;
  // Whether the window manager's active window was the game's when last read.
  bool focused_ = false;
  ActiveRead activeRead_;
};

}  // namespace desktop::x11
