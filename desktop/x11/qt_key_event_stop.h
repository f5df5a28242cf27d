#pragma once
// Key events stop at the server for the program's windows that have no use for them: the game
// reads its keys from the key state (qt_key_state.h), and only its dialogs, boxes and menus take
// keys as events. Each game window that the focus brings a key event gives up key events at
// the first: a flood of keys then costs Qt nothing, where its connection's reader would queue
// every one faster than the game's passes take them in.
#include <QAbstractNativeEventFilter>

using Display = struct _XDisplay;

namespace desktop::x11 {

class KeyEventStop final : public QAbstractNativeEventFilter {
 public:
  explicit KeyEventStop(Display* display);  // Qt's own connection; installed from now on
  ~KeyEventStop() override;
  KeyEventStop(const KeyEventStop&) = delete;
  KeyEventStop& operator=(const KeyEventStop&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  Display* display_;
};

}  // namespace desktop::x11
