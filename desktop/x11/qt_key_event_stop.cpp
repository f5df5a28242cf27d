#include "desktop/x11/qt_key_event_stop.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QWidget>

// Xlib's macros last, after the headers they would break.
#include <X11/Xlib.h>

namespace desktop::x11 {

namespace {

// Dialogs and boxes take Enter as an event; a menu its keys.
bool TakesKeyEvents(const QWidget& top) {
  const Qt::WindowType type = top.windowType();
  return type == Qt::Dialog || type == Qt::Sheet || type == Qt::Popup;
}

}  // namespace

KeyEventStop::KeyEventStop(Display* display) : display_(display) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

KeyEventStop::~KeyEventStop() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool KeyEventStop::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const int kind = event->response_type & 0x7f;
  if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
  const xcb_window_t window = static_cast<const xcb_key_press_event_t*>(message)->event;
  const QWidget* widget = QWidget::find(window);
  if (widget == nullptr || TakesKeyEvents(*widget->window())) return false;
  // This connection's mask of the window, less its keys.
  XWindowAttributes now{};
  if (XGetWindowAttributes(display_, window, &now) == 0) return true;
  XSetWindowAttributes change{};
  change.event_mask = now.your_event_mask & ~(KeyPressMask | KeyReleaseMask);
  XChangeWindowAttributes(display_, window, CWEventMask, &change);
  XFlush(display_);
  return true;  // of no use here either
}

}  // namespace desktop::x11
