#pragma once
// One native window of the game: its persistent image, its outline, its mouse and close box.
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <initializer_list>
#include <optional>
#include <vector>

#include "desktop/platform.h"
#include "desktop/qt/image_canvas.h"

namespace desktop::qt {

class QtDesktop;

class NativeWindow final : public QWidget {
 public:
  NativeWindow(QtDesktop& desktop, WindowId id, const WindowSpec& spec, QWidget* parent);

  WindowId Id() const { return id_; }
  WindowStyle Style() const { return style_; }
  ImageCanvas& Canvas() { return canvas_; }
  // From now on nothing reaches the runtime: the window is on its way out.
  void Detach() { events_ = nullptr; }
  void SetDefaultButton(QPushButton* button) { defaultButton_ = button; }

  void SetPixelGeometry(const Rect& r);
  void SetRegion(std::optional<Region> region);
  // The outline actually handed to X: the region cut to the usable area of the screen, so that
  // nothing shows below the bottom line (on Windows the taskbar covers it).
  void ApplyShape(const std::optional<Rect>& usableArea);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The region, cut to what lies inside the usable area at each of these places.
  std::optional<std::vector<Rect>> OutlineWithin(const std::optional<Rect>& usableArea,
                                                 std::initializer_list<Rect> places) const;
  void Commit(std::optional<std::vector<Rect>> shape);

  QtDesktop& desktop_;
  WindowId id_;
  WindowStyle style_;
  WindowEvents* events_;
  ImageCanvas canvas_;
  Rect rect_;
  std::optional<Region> region_;
  bool shapeApplied_ = false;
  std::optional<std::vector<Rect>> appliedShape_;
  QPointer<QPushButton> defaultButton_;
};

}  // namespace desktop::qt
