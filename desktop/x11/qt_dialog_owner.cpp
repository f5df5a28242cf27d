#include "desktop/x11/qt_dialog_owner.h"

#include <vector>

#include "desktop/x11/qt_x11.h"

namespace desktop::x11 {

DialogOwnerWindow::DialogOwnerWindow(Display* display)
    : UnseenWindow(display, QStringLiteral("taskmole dialogs"), false) {
  setObjectName(QStringLiteral("dialogs"));
  // Where no compositor draws it transparent, nothing of it is drawn at all.
  SetShapeOf(XDisplay(), winId(), ShapeKind::Bounding, std::vector<Rect>{});
}

}  // namespace desktop::x11
