#include "desktop/x11/qt_windows.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "desktop/x11/qt_wm_rules.h"
#include "desktop/x11/qt_x11.h"

namespace desktop::x11 {

namespace {

Qt::WindowFlags FlagsFor(WindowStyle style) {
  switch (style) {
    case WindowStyle::Borderless:
      // Unmanaged: no frame, no task-list entry, and placed exactly where the game puts it.
      return Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
             Qt::NoDropShadowWindowHint;
    case WindowStyle::FixedDialog:
      return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
             Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    case WindowStyle::Child:
      break;
  }
  return Qt::Widget;
}

// Qt answers each move of a top-level window by asking the server for its frame (three round
// trips a move without a window manager's frame extents). An unmanaged window has no frame and
// goes exactly where the game puts it, which the widget already knows, and the window's own
// geometry is updated before this event: only the widget's copy of the move is left out.
class MoveKnown final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Move; }
};

}  // namespace

NativeWindow::NativeWindow(WindowHost& desktop, WindowId id, const WindowSpec& spec,
                           QWidget* parent)
    : QWidget(parent, FlagsFor(spec.style)),
      desktop_(desktop),
      id_(id),
      style_(spec.style),
      events_(spec.events) {
  setObjectName(QString::fromUtf8(spec.name));
  // A compositor draws the whole of a window whatever its X shape says; a 32-bit visual lets
  // the parts outside the outline be transparent.
  translucent_ = style_ == WindowStyle::Borderless && Composited(desktop_.XDisplay());
  if (translucent_) setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_OpaquePaintEvent, style_ != WindowStyle::Child && !translucent_);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_QuitOnClose, false);
  setFocusPolicy(style_ == WindowStyle::Child ? Qt::NoFocus : Qt::StrongFocus);
  // A borderless window shows no caption; its X title stays the form's name, by which tools
  // and tests find it.
  setWindowTitle(QString::fromUtf8(style_ == WindowStyle::FixedDialog ? spec.caption : spec.name));
  canvas_.GrowTo(1, 1);
  winId();  // the X window exists from now on, so shapes and hints can go to it
  if (style_ == WindowStyle::Borderless) windowHandle()->installEventFilter(new MoveKnown(this));
  if (style_ == WindowStyle::FixedDialog) {
    if (RulesFor(WindowManagerName(desktop_.XDisplay())).dialogsAsPlain)
      MarkType(desktop_.XDisplay(), winId(), WindowType::Normal);
    MarkOutOfTaskList(desktop_.XDisplay(), winId());
    MarkOnEveryDesktop(desktop_.XDisplay(), winId());
    MarkFixedDialog(desktop_.XDisplay(), winId());
  }
}

void NativeWindow::SetPixelGeometry(const Rect& r) {
  const int w = std::max(1, r.right - r.left);
  const int h = std::max(1, r.bottom - r.top);
  canvas_.GrowTo(w, h);
  if (style_ == WindowStyle::FixedDialog) setFixedSize(w, h);
  setGeometry(r.left, r.top, w, h);
  // The move reaches the server now, in the pass that made it, not at whatever round trip
  // comes next. Nothing queued, nothing sent.
  Flush(desktop_.XDisplay());
}

void NativeWindow::SetRegion(std::optional<Region> region) {
  region_ = std::move(region);
  // Pixels are drawn only inside the X shape: the parts the new outline cuts away turn
  // transparent now, while the old shape still lets them through.
  if (translucent_) repaint();
  const auto rects = region_ ? std::optional(region_->Rects()) : std::nullopt;
  if (translucent_ && rects && rects->empty()) {
    // XWayland sends no new buffer for a window resized while its bounding shape is empty,
    // and the compositor goes on drawing it at its old size. One transparent pixel keeps the
    // shape from being empty; no press lands on it.
    SetShapeOf(desktop_.XDisplay(), winId(), ShapeKind::Bounding, std::vector{Rect{0, 0, 1, 1}});
    SetShapeOf(desktop_.XDisplay(), winId(), ShapeKind::Input, rects);
  } else {
    SetShape(desktop_.XDisplay(), winId(), rects);
  }
  // A child paints through its outline, so it repaints; the server exposes what a top-level
  // window's new outline uncovers, and a moving mole's outline changes on every pass.
  if (style_ == WindowStyle::Child) update();
}

void NativeWindow::AskForKeyboard() {
  activateWindow();
}

void NativeWindow::paintEvent(QPaintEvent*) {
  // The overlay goes on a copy, so that windowless controls never stick to the image.
  ImageCanvas frame(canvas_.Image().copy(0, 0, width(), height()), canvas_.ClearColor());
  if (events_ != nullptr) events_->PaintOverlay(frame);
  QPainter p(this);
  if (region_ && (style_ == WindowStyle::Child || translucent_)) {
    // Outside its outline a child leaves its parent's pixels alone, and a window that a
    // compositor draws stays transparent.
    p.setClipRegion(ToQRegion(*region_));
  }
  p.drawImage(0, 0, frame.Image());
}

void NativeWindow::mousePressEvent(QMouseEvent* event) {
  if (events_ == nullptr) return;
  // A dialog gets the keyboard from the window manager when clicked; the game's unmanaged
  // windows through the desktop.
  const auto* top = dynamic_cast<const NativeWindow*>(window());
  if (top != nullptr && top->Style() == WindowStyle::Borderless) desktop_.Clicked();
  int button = 0;
  if (event->button() == Qt::LeftButton) button = 1;
  if (event->button() == Qt::RightButton) button = 2;
  if (event->button() == Qt::MiddleButton) button = 4;
  if (button == 0) return;
  const Qt::KeyboardModifiers m = event->modifiers();
  const int shift = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                    (m & Qt::AltModifier ? 4 : 0);
  const QPoint at = event->position().toPoint();
  events_->MouseDown(button, shift, at.x(), at.y());
}

void NativeWindow::closeEvent(QCloseEvent* event) {
  event->ignore();  // the runtime decides, and destroys the window itself
  if (events_ != nullptr) events_->CloseRequested();
}

void NativeWindow::keyPressEvent(QKeyEvent* event) {
  // The game reads the key state itself; only a dialog's keys go to the runtime.
  if (style_ != WindowStyle::FixedDialog || events_ == nullptr) return;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    events_->DialogKey(kVkReturn);
  } else if (event->key() == Qt::Key_Escape) {
    events_->DialogKey(kVkEscape);
  }
}

bool NativeWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  // Seen before Qt handles the event. Unmanaged windows only: a window manager reparents the
  // others, and their events' positions are then in the frame's coordinates.
  if (style_ == WindowStyle::Borderless && eventType == "xcb_generic_event_t") {
    TrustConfigurePosition(message);
  }
  return QWidget::nativeEvent(eventType, message, result);
}

}  // namespace desktop::x11
