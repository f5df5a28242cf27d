// The pop-up menu and the message box of the Linux desktop.
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <string>

#include "desktop/trace.h"
#include "desktop/x11/qt_canvas.h"
#include "desktop/x11/qt_desktop.h"
#include "desktop/x11/qt_windows.h"
#include "desktop/x11/qt_wm_rules.h"
#include "desktop/x11/qt_x11.h"

namespace desktop::x11 {

namespace {

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Qt sizes a box to its text and leaves 50 pixels beside its title, but a window manager's title
// bar also holds the box's icon and up to three buttons: Openbox cut a short text's box's title
// to "ta...ole". A row that holds no widget widens the box to its title in bold type beside four
// square buttons of a title bar's height; Qt keeps its content centred.
void WidenToTitle(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  QFont bold = box.font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  const int width = metrics.horizontalAdvance(box.windowTitle()) + 4 * (metrics.height() + 8) + 50;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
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

// Minimised by a pager or a script, where the frame offers no such thing, a window the game
// waits on would leave the player nothing to reach: it comes back at once, as on Windows,
// where such a window cannot be minimised.
class ShownAgainWhenMinimised final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::WindowStateChange && w != nullptr && w->isMinimized()) {
      // Not from inside the window's own state change.
      QTimer::singleShot(0, w, [w] {
        w->showNormal();
        w->raise();
        w->activateWindow();
      });
    }
    return false;
  }
};

// Asks for the player's attention once the window manager has shown the window: a request
// made before, while the window is not managed yet, some window managers drop.
class AttentionOnceShown final : public QObject {
 public:
  explicit AttentionOnceShown(QWidget* widget) : QObject(widget), widget_(widget) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Expose && !asked_) {
      asked_ = true;
      QApplication::alert(widget_, 0);
    }
    return false;
  }

 private:
  QWidget* widget_;
  bool asked_ = false;
};

// Transparent, unmanaged and as large as the desktop: shown only while a menu is open.
class ClickCatcher final : public QWidget {
 public:
  ClickCatcher()
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                             Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens())
      all = all.united(screen->geometry());
    setGeometry(all);
    show();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
  }
};

}  // namespace

void QtDesktop::KeepReachable(QWidget& modal) {
  modal.installEventFilter(new ShownAgainWhenMinimised(&modal));
}

void QtDesktop::GiveKeysBack(const QPointer<QWidget>& before) {
  // The keys read next see what came in while the menu, box or dialog was open.
  keys_.BeginPoll();
  if (keyboard_ != nullptr) {
    // Under XWayland the compositor gives the keyboard back to the dialog's owner itself; an X
    // focus request from an unmanaged window it would undo at once.
    WantKeys();
    WatchForHandOn([this] { WantKeys(); });
    return;
  }
  // No window manager gives the keyboard back to an unmanaged window: bare, it stays on the
  // root once a menu or a dialog is gone, and a window manager gives it to a window of another
  // program, or to none.
  QWidget* to = before != nullptr && before->isVisible() ? before.data() : nullptr;
  for (auto it = windows_.begin(); to == nullptr && it != windows_.end(); ++it) {
    const auto* win = dynamic_cast<NativeWindow*>(it->second.data());
    if (win != nullptr && win->Style() == WindowStyle::Borderless && win->isVisible())
      to = it->second.data();
  }
  if (to == nullptr) return;
  GiveFocus(display_, to->winId());
  WatchForHandOn([this, back = QPointer<QWidget>(to)] {
    if (back != nullptr && back->isVisible()) GiveFocus(display_, back->winId());
  });
}

void QtDesktop::WatchForHandOn(std::function<void()> takeBack) {
  // One watch at a time: menus opened and closed in quick turns would each leave one.
  takeBack_.Begin(lastInputTime_);
  take_ = std::move(takeBack);
  if (focusWatch_) return;
  focusWatch_ = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp,
                                 [this](QWindow* now) {
                                   if (now != nullptr || !takeBack_.Watching()) return;
                                   // Once Qt has handled the focus change: what the server
                                   // says of the window that has it is read by round trips.
                                   QTimer::singleShot(0, qGuiApp, [this] { KeyboardLeft(); });
                                 });
}

void QtDesktop::KeyboardLeft() {
  if (!takeBack_.Watching() || QGuiApplication::focusWindow() != nullptr) return;
  if (takeBack_.TakeBack(WhereKeysWent()) && take_) take_();
}

KeyboardTakeBack::Left QtDesktop::WhereKeysWent() {
  KeyboardTakeBack::Left left;
  if (keyboard_ != nullptr) {
    // Under XWayland the compositor gives the keyboard back to the game itself when a dialog
    // or box goes (their owner) and keeps it through a menu: whatever takes it later is the
    // player's choice, often a Wayland window the server knows nothing of.
    left.to = KeyboardTakeBack::To::Unseen;
    return left;
  }
  const unsigned long focus = FocusedWindow(display_);
  if (focus == 0) return left;
  if (IsGameWindow(focus)) {
    left.to = KeyboardTakeBack::To::Game;
    return left;
  }
  left.to = KeyboardTakeBack::To::OtherWindow;
  left.userTime = UserTime(display_, focus);
  return left;
}

int QtDesktop::PopupMenu(WindowId owner, MenuItem& root,
                         const std::function<void(MenuItem& submenu)>& aboutToOpen) {
  const QPointer<QWidget> before = QApplication::activeWindow();
  // Owned by the window clicked: a compositor gives the keyboard back to a menu's owner when
  // the menu goes.
  QMenu menu(Find(owner));
  menu.setFont(ControlFont());
  Build(menu, root, aboutToOpen);
  QMetaObject::Connection lost;
  bool leftForAnother = false;
  if (keyboard_ != nullptr) {
    // Under XWayland a click on another program's Wayland window never reaches the menu's
    // grab; the keyboard leaving the program is what tells of it.
    lost = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &menu,
                            [&menu, &leftForAnother](QWindow* now) {
                              if (now != nullptr) return;
                              leftForAnother = true;
                              menu.close();
                            });
  }
  // Nor does a click on a compositor's bare background, which goes to no program: under
  // XWayland a transparent window over every screen, beneath the menu, takes such clicks, and
  // the menu's grab closes it on one as on X11.
  std::unique_ptr<ClickCatcher> catcher;
  if (keyboard_ != nullptr) catcher = std::make_unique<ClickCatcher>();
  const QAction* chosen = menu.exec(QCursor::pos());
  catcher.reset();
  QObject::disconnect(lost);
  if (leftForAnother) {
    // The player clicked into another program, which closed the menu: the keyboard stays there.
    keys_.BeginPoll();
    takeBack_.End();
  } else {
    GiveKeysBack(before);
  }
  return chosen != nullptr ? chosen->data().toInt() : 0;
}

void QtDesktop::MessageBox(std::string_view text, std::string_view title) {
  QString body = Q(text);
  body.replace("\r\n", "\n");
  QMessageBox box(QMessageBox::NoIcon, Q(title), body, QMessageBox::Ok, DialogOwner());
  box.setFont(ControlFont());
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setIcon(QIcon());  // a plain OK
  // The player moved the keyboard to another program: the box asks for attention, as the
  // desktop's own notices do, and takes the keyboard only when clicked, or the mole is. Said
  // before the native window exists, which takes it on then.
  const bool elsewhere = KeyboardElsewhere();
  if (Tracing()) Trace("focus", elsewhere ? "box elsewhere" : "box with the game");
  if (elsewhere) box.setAttribute(Qt::WA_ShowWithoutActivating);
  WidenToTitle(box);
  box.winId();
  const bool plain = RulesFor(WindowManagerName(display_)).dialogsAsPlain;
  if (plain) MarkType(display_, box.winId(), WindowType::Normal);
  MarkOutOfTaskList(display_, box.winId());
  MarkOnEveryDesktop(display_, box.winId());
  // On the primary monitor, where the game is: a box with no parent goes where the pointer is.
  if (const auto& primary = Primary()) {
    const Rect& u = primary->usable;
    box.adjustSize();
    QRect place = box.frameGeometry();
    place.moveCenter(QRect(u.left, u.top, u.right - u.left, u.bottom - u.top).center());
    box.move(place.topLeft());
  }
  MarkFixedDialog(display_, box.winId());
  KeepReachable(box);
  if (elsewhere) {
    // Compositors give the keyboard to a new modal dialog of an unfocused window for all its
    // user time of 0: until the player asks, it takes none.
    SetTakesInput(display_, box.winId(), false);
    MarkDemandsAttention(display_, box.winId());
    box.windowHandle()->installEventFilter(new AttentionOnceShown(&box));
  }
  const QPointer<QWidget> before = QApplication::activeWindow();
  OwnerUp();
  WaitOn(&box, elsewhere);
  // Qt marks the box modal as it maps it; once it is mapped, the mark goes.
  if (plain) QTimer::singleShot(0, &box, [this, &box] { DropModalState(display_, box.winId()); });
  box.exec();
  WaitOn(nullptr);
  GiveKeysBack(before);
}

}  // namespace desktop::x11
