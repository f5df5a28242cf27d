/*
 * Taps Qt's native X events to pass input times and pressed windows to two callbacks, and lets
 * every event go on to Qt.
 */
#include "desktop/x11/qt_press_watch.h"

#include <QCoreApplication>

#include "desktop/x11/qt_x11.h"

namespace desktop::x11 {

PressWatch::PressWatch(Display* display, std::function<void(unsigned long window)> pressed,
                       std::function<void(std::uint32_t time)> input)
    : xinputOpcode_(XInputOpcode(display)), pressed_(std::move(pressed)), input_(std::move(input)) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

PressWatch::~PressWatch() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool PressWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  if (const auto time = InputTime(message, xinputOpcode_)) input_(*time);
  // The time goes out first, so the press callback runs with this event's time already reported.
  // Window 0 means no press.
  if (const unsigned long window = PressedWindow(message, xinputOpcode_)) pressed_(window);
  return false;  // Qt handles the press as ever
}

}  // namespace desktop::x11
