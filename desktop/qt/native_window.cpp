#include "desktop/qt/native_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "desktop/outline.h"
#include "desktop/qt/qt_desktop.h"
#include "desktop/qt/x11_window.h"

namespace desktop::qt {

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

}  // namespace

NativeWindow::NativeWindow(QtDesktop& desktop, WindowId id, const WindowSpec& spec, QWidget* parent)
    : QWidget(parent, FlagsFor(spec.style)),
      desktop_(desktop),
      id_(id),
      style_(spec.style),
      events_(spec.events) {
  setObjectName(QString::fromUtf8(spec.name));
  setAttribute(Qt::WA_OpaquePaintEvent, style_ != WindowStyle::Child);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_QuitOnClose, false);
  setFocusPolicy(style_ == WindowStyle::Child ? Qt::NoFocus : Qt::StrongFocus);
  // A borderless window shows no caption; its X title stays the form's name, by which tools
  // and tests find it.
  setWindowTitle(QString::fromUtf8(style_ == WindowStyle::FixedDialog ? spec.caption : spec.name));
  canvas_.GrowTo(1, 1);
  winId();  // the X window exists from now on, so shapes and hints can go to it
  if (style_ == WindowStyle::FixedDialog) {
    MarkOutOfTaskList(desktop_.XDisplay(), winId());
    MarkFixedDialog(desktop_.XDisplay(), winId());
  }
}

void NativeWindow::SetPixelGeometry(const Rect& r) {
  const std::optional<Rect> area = desktop_.UsableArea();
  const bool moves = r.left != rect_.left || r.top != rect_.top;
  if (moves && isVisible() && style_ == WindowStyle::Borderless) {
    // Until the move is done the server shows the window with the outline it has: cut it for
    // both places first, so that no moment shows a row below the bottom line.
    Commit(OutlineWithin(area, {rect_, r}));
  }
  rect_ = r;
  const int w = std::max(1, r.right - r.left);
  const int h = std::max(1, r.bottom - r.top);
  canvas_.GrowTo(w, h);
  if (style_ == WindowStyle::FixedDialog) setFixedSize(w, h);
  setGeometry(r.left, r.top, w, h);
  ApplyShape(area);
}

void NativeWindow::SetRegion(std::optional<Region> region) {
  region_ = std::move(region);
  ApplyShape(desktop_.UsableArea());
  update();
}

void NativeWindow::ApplyShape(const std::optional<Rect>& usableArea) {
  Commit(OutlineWithin(usableArea, {rect_}));
}

std::optional<std::vector<Rect>> NativeWindow::OutlineWithin(
    const std::optional<Rect>& usableArea, std::initializer_list<Rect> places) const {
  if (style_ != WindowStyle::Borderless) {
    return region_ ? std::optional(region_->Rects()) : std::nullopt;
  }
  const std::optional<Region> outline = desktop::OutlineWithin(
      region_, rect_.right - rect_.left, rect_.bottom - rect_.top, usableArea, places);
  return outline ? std::optional(outline->Rects()) : std::nullopt;
}

void NativeWindow::Commit(std::optional<std::vector<Rect>> shape) {
  if (shapeApplied_ && shape == appliedShape_) return;
  SetShape(desktop_.XDisplay(), winId(), shape);
  shapeApplied_ = true;
  appliedShape_ = std::move(shape);
}

void NativeWindow::paintEvent(QPaintEvent*) {
  auto scope = desktop_.EnterHandler();
  // The overlay goes on a copy, so that windowless controls never stick to the image.
  ImageCanvas frame(canvas_.Image().copy(0, 0, width(), height()), canvas_.ClearColor());
  if (events_ != nullptr) events_->PaintOverlay(frame);
  QPainter p(this);
  if (style_ == WindowStyle::Child && region_) {
    // Outside its outline a child leaves its parent's pixels alone.
    QRegion clip;
    for (const Rect& r : region_->Rects())
      clip += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    p.setClipRegion(clip);
  }
  p.drawImage(0, 0, frame.Image());
}

void NativeWindow::mousePressEvent(QMouseEvent* event) {
  if (events_ == nullptr || !desktop_.AcceptsInput(id_)) return;
  int button = 0;
  if (event->button() == Qt::LeftButton) button = 1;
  if (event->button() == Qt::RightButton) button = 2;
  if (event->button() == Qt::MiddleButton) button = 4;
  if (button == 0) return;
  const Qt::KeyboardModifiers m = event->modifiers();
  const int shift = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                    (m & Qt::AltModifier ? 4 : 0);
  const QPoint at = event->position().toPoint();
  auto scope = desktop_.EnterHandler();
  events_->MouseDown(button, shift, at.x(), at.y());
}

void NativeWindow::closeEvent(QCloseEvent* event) {
  event->ignore();  // the runtime decides, and destroys the window itself
  if (events_ == nullptr || !desktop_.AcceptsInput(id_)) return;
  auto scope = desktop_.EnterHandler();
  events_->CloseRequested();
}

void NativeWindow::keyPressEvent(QKeyEvent* event) {
  if (style_ != WindowStyle::FixedDialog) return;  // the game reads the key state itself
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (defaultButton_) defaultButton_->click();
  }
  // Esc does nothing: the dialog has no cancel button.
}

}  // namespace desktop::qt
