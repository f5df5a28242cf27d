#include "desktop/qt/qt_keyboard_window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWindow>
#include <vector>

#include "desktop/qt/qt_x11.h"

namespace desktop::qt {

KeyboardWindow::KeyboardWindow(Display* display, Role role)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      display_(display) {
  setObjectName(QStringLiteral("keyboard"));
  // A normal window: GNOME gives no keyboard to a utility window when it maps.
  setWindowTitle(QStringLiteral("taskmole"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_QuitOnClose, false);
  if (role == Role::OwnerOnly) {
    // Named apart from the box, which has the program's name.
    setWindowTitle(QStringLiteral("taskmole dialogs"));
    // Never focused: WM_HINTS say it takes no input, and its first map asks for no focus.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
  } else {
    setFocusPolicy(Qt::StrongFocus);
  }
  // A fixed size makes tiling compositors (sway) float it rather than give it a tile.
  setFixedSize(1, 1);
  winId();
  MarkNormal(display_, winId());
  MarkOutOfTaskList(display_, winId());
  // Presses go to whatever lies beneath.
  SetShapeOf(display_, winId(), ShapeKind::Input, std::vector<Rect>{});
  // Where no compositor draws it transparent, nothing of it is drawn at all.
  if (role == Role::OwnerOnly)
    SetShapeOf(display_, winId(), ShapeKind::Bounding, std::vector<Rect>{});
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
    if (now != nullptr) everFocused_ = true;
  });
}

void KeyboardWindow::Take() {
  if (!isVisible()) show();
  activateWindow();
  Flush(display_);
}

void KeyboardWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), Qt::transparent);
}

}  // namespace desktop::qt
