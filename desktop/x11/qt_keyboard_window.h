#pragma once
// Under XWayland the compositor, not the X server, hands out the keyboard, and only to a window
// it manages; XWayland hears keys only while one of its windows has it. The game's own windows
// are unmanaged, so it keeps one managed window the player never sees: transparent, one pixel,
// no frame, taking no clicks, out of task lists, pagers and window switchers. Focused, it
// lets the game hear the keys, and they go nowhere else.
//
// On X11 the same kind of window, taking no focus and showing no pixel even where nothing
// composites, owns the dialogs and boxes: mutter and muffin keep a dialog
// out of their task lists and Alt-Tab only when it belongs to a mapped managed window, and
// Qt's own owner is an unmapped helper.
#include <QAbstractNativeEventFilter>
#include <QWidget>

using Display = struct _XDisplay;

namespace desktop::x11 {

class KeyboardWindow final : public QWidget, public QAbstractNativeEventFilter {
 public:
  enum class Role { Keyboard, OwnerOnly };
  explicit KeyboardWindow(Display* display, Role role = Role::Keyboard);
  ~KeyboardWindow() override;
  KeyboardWindow(const KeyboardWindow&) = delete;
  KeyboardWindow& operator=(const KeyboardWindow&) = delete;

  // Shows the window the first time, and asks the compositor for the keyboard.
  void Take();
  // Whether the compositor has given the keyboard to any window of the program since it began:
  // its window manager named one active. Qt's focus window is no sign of it, since Qt sets the
  // X focus itself with each request, and XWayland delivers no key unless the compositor agrees.
  bool EverFocused() const { return everFocused_; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Refused: closed (Alt+F4, a close request), it would leave the game deaf.
  void closeEvent(QCloseEvent* event) override;

 private:
  void ReadActiveSoon();

  Display* display_;
  bool watching_ = false;
  bool readQueued_ = false;
  bool everFocused_ = false;
};

}  // namespace desktop::x11
