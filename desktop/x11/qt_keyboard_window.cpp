#include "desktop/x11/qt_keyboard_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <vector>

#include "desktop/x11/qt_wm_rules.h"
#include "desktop/x11/qt_x11.h"

namespace desktop::x11 {

KeyboardWindow::KeyboardWindow(Display* display, Role role)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      display_(display) {
  setObjectName(QStringLiteral("keyboard"));
  // Named apart from the result box, which has the program's name: KWin numbers windows of one
  // caption ("taskmole <2>").
  setWindowTitle(QStringLiteral("taskmole keyboard"));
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
  MarkType(display_, winId(),
           RulesFor(WindowManagerName(display_)).hiddenAsUtility ? WindowType::Utility
                                                                 : WindowType::Normal);
  MarkOutOfTaskList(display_, winId());
  // Where the player switches to, the game plays: the keyboard is not left on another desktop.
  MarkOnEveryDesktop(display_, winId());
  // The game may not answer for a while (a save waiting for another copy's lock); a window
  // manager that pinged the window then would offer to kill a game that is not hung.
  TakeNoPings(display_, winId());
  // Presses go to whatever lies beneath.
  SetShapeOf(display_, winId(), ShapeKind::Input, std::vector<Rect>{});
  // Where no compositor draws it transparent, nothing of it is drawn at all.
  if (role == Role::OwnerOnly)
    SetShapeOf(display_, winId(), ShapeKind::Bounding, std::vector<Rect>{});
  if (role == Role::Keyboard) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    watching_ = true;
  }
}

KeyboardWindow::~KeyboardWindow() {
  if (!watching_) return;
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool KeyboardWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (!everFocused_ && eventType == "xcb_generic_event_t" && ActiveWindowChanged(display_, message))
    ReadActiveSoon();
  return false;
}

void KeyboardWindow::ReadActiveSoon() {
  // Not from inside Qt's event handling: the property's reply waits for the next turn.
  if (readQueued_) return;
  readQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    readQueued_ = false;
    const unsigned long active = ActiveWindow(display_);
    if (active == 0) return;
    for (const QWindow* w : QGuiApplication::allWindows()) {
      if (w->handle() != nullptr && w->winId() == active) everFocused_ = true;
    }
  });
}

void KeyboardWindow::Take() {
  if (!isVisible()) show();
  // Active already, as when the window manager gave it before this window watched.
  if (!everFocused_) ReadActiveSoon();
  activateWindow();
  Flush(display_);
}

void KeyboardWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
}

void KeyboardWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), Qt::transparent);
}

}  // namespace desktop::x11
