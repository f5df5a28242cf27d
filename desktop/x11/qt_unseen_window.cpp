#include "desktop/x11/qt_unseen_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <vector>

#include "desktop/x11/qt_wm_rules.h"
#include "desktop/x11/qt_x11.h"

namespace desktop::x11 {

UnseenWindow::UnseenWindow(Display* display, const QString& title, bool focusable)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      display_(display) {
  // Named apart from the result box, which has the program's name: KWin numbers windows of one
  // caption ("taskmole <2>").
  setWindowTitle(title);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_QuitOnClose, false);
  if (!focusable) {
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
  DropPings(display_, winId());
  // Presses go to whatever lies beneath.
  SetShapeOf(display_, winId(), ShapeKind::Input, std::vector<Rect>{});
}

void UnseenWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
}

void UnseenWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), Qt::transparent);
}

}  // namespace desktop::x11
