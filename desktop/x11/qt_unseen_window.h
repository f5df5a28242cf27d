#pragma once
// A managed window the player never sees: transparent, one pixel, no frame, taking no clicks,
// out of task lists, pagers and window switchers, on every desktop. The game keeps one under
// XWayland to ask the compositor for the keyboard by (qt_keyboard_window.h) and one on X11 to
// own its dialogs and boxes (qt_dialog_owner.h).
#include <QWidget>

using Display = struct _XDisplay;

namespace desktop::x11 {

class UnseenWindow : public QWidget {
 public:
  UnseenWindow(const UnseenWindow&) = delete;
  UnseenWindow& operator=(const UnseenWindow&) = delete;

 protected:
  // `focusable`: whether the window manager may give it the keyboard; settled before the
  // native window is made, since Qt makes it anew for a change of its flags.
  UnseenWindow(Display* display, const QString& title, bool focusable);

  Display* XDisplay() const { return display_; }
  void paintEvent(QPaintEvent* event) override;
  // Refused: closed (Alt+F4, a close request), it would leave the game deaf or its dialogs
  // ownerless.
  void closeEvent(QCloseEvent* event) override;

 private:
  Display* display_;
};

}  // namespace desktop::x11
