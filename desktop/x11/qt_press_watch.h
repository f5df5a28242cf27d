#pragma once
// Presses on the program's windows as the X server sends them, before Qt reads them: Qt drops a
// press on a window that an open dialog blocks before any widget or event filter sees it. And
// the server time of every key or button event the program is sent.
#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

using Display = struct _XDisplay;

namespace desktop::x11 {

class PressWatch final : public QAbstractNativeEventFilter {
 public:
  // Installed on the application from now on; `pressed` hears the X window pressed, `input`
  // the time of each key or button event.
  PressWatch(Display* display, std::function<void(unsigned long window)> pressed,
             std::function<void(std::uint32_t time)> input);
  ~PressWatch() override;
  PressWatch(const PressWatch&) = delete;
  PressWatch& operator=(const PressWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  int xinputOpcode_;  // XInput2's events come as generic events of this extension
  std::function<void(unsigned long)> pressed_;
  std::function<void(std::uint32_t)> input_;
};

}  // namespace desktop::x11
