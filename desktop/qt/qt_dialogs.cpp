// The pop-up menu and the message box of the Linux desktop.
#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <string>

#include "desktop/qt/image_canvas.h"
#include "desktop/qt/qt_desktop.h"
#include "desktop/qt/x11_window.h"

namespace desktop::qt {

namespace {

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

void Build(QMenu& menu, MenuItem& tree, const std::function<void(MenuItem&)>& aboutToOpen) {
  for (MenuItem& item : tree.items) {
    if (item.separator) {
      menu.addSeparator();
    } else if (!item.items.empty()) {
      QMenu* sub = menu.addMenu(Q(item.caption));
      Build(*sub, item, aboutToOpen);
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, &item, &aboutToOpen] {
        aboutToOpen(item);
        // The hook may have rewritten the captions; the actions follow them in order.
        const QList<QAction*> actions = sub->actions();
        for (qsizetype i = 0; i < actions.size() && i < std::ssize(item.items); ++i) {
          if (!actions[i]->isSeparator()) {
            actions[i]->setText(Q(item.items[static_cast<std::size_t>(i)].caption));
          }
        }
      });
    } else {
      menu.addAction(Q(item.caption))->setData(item.id);
    }
  }
}

}  // namespace

int QtDesktop::PopupMenu(WindowId, MenuItem& root,
                         const std::function<void(MenuItem& submenu)>& aboutToOpen) {
  QMenu menu;
  menu.setFont(ControlFont());
  Build(menu, root, aboutToOpen);
  const QAction* chosen = menu.exec(QCursor::pos());
  return chosen != nullptr ? chosen->data().toInt() : 0;
}

void QtDesktop::MessageBox(std::string_view text, std::string_view title) {
  QString body = Q(text);
  body.replace("\r\n", "\n");
  QMessageBox box(QMessageBox::NoIcon, Q(title), body, QMessageBox::Ok);
  box.setFont(ControlFont());
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setIcon(QIcon());  // a plain OK
  box.winId();
  MarkOutOfTaskList(display_, box.winId());
  // On the primary monitor, where the game is: a box with no parent goes where the pointer is.
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    box.adjustSize();
    QRect place = box.frameGeometry();
    place.moveCenter(primary->availableGeometry().center());
    box.move(place.topLeft());
  }
  box.exec();
}

}  // namespace desktop::qt
