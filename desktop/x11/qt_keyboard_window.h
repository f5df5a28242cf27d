#pragma once
// Under XWayland the compositor, not the X server, hands out the keyboard, and only to a window
// it manages; XWayland hears keys only while one of its windows has it. The game's own windows
// are unmanaged, so it keeps one managed window the player never sees (qt_unseen_window.h).
// Focused, it lets the game hear the keys, and they go nowhere else.
#include <QAbstractNativeEventFilter>

#include "desktop/x11/qt_active_read.h"
#include "desktop/x11/qt_unseen_window.h"

namespace desktop::x11 {

class KeyboardWindow final : public UnseenWindow, public QAbstractNativeEventFilter {
 public:
  explicit KeyboardWindow(Display* display);
  ~KeyboardWindow() override;

  // Shows the window the first time, and asks the compositor for the keyboard: only asks, since
  // the compositor decides (a rule of the player's may refuse it); EverFocused tells whether it
  // ever gave it.
  void AskForKeyboard();
  // Whether the compositor has given the keyboard to any window of the program since it began:
  // its window manager named one active. Qt's focus window is no sign of it, since Qt sets the
  // X focus itself with each request, and XWayland delivers no key unless the compositor agrees.
  bool EverFocused() const { return everFocused_; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  bool everFocused_ = false;
  ActiveRead activeRead_;
};

}  // namespace desktop::x11
