#pragma once
// One native window of the game: its persistent image, its outline, its mouse and close box.
#include <QWidget>
#include <optional>

#include "desktop/platform.h"
#include "desktop/x11/qt_canvas.h"

using Display = struct _XDisplay;

namespace desktop::x11 {

// What a window tells the desktop that made it, and asks of it; the desktop outlives its windows.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual Display* XDisplay() const = 0;
  // A press on a window of the game: under XWayland it asks the compositor for the keyboard
  // again, as a click on a window of any other program gives it the keyboard.
  virtual void Clicked() = 0;
};

class NativeWindow final : public QWidget {
 public:
  NativeWindow(WindowHost& desktop, WindowId id, const WindowSpec& spec, QWidget* parent);

  WindowId Id() const { return id_; }
  WindowStyle Style() const { return style_; }
  ImageCanvas& Canvas() { return canvas_; }
  // From now on nothing reaches the runtime: the window is on its way out.
  void Detach() { events_ = nullptr; }

  void SetPixelGeometry(const Rect& r);
  void SetRegion(std::optional<Region> region);  // the X shape, bounding and input
  // Asks the window manager for the keyboard focus (Qt's activation request), where asking does
  // any good: the window manager decides, and may give it to the window later, or never.
  void AskForKeyboard();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  WindowHost& desktop_;
  WindowId id_;
  WindowStyle style_;
  WindowEvents* events_;
  ImageCanvas canvas_;
  std::optional<Region> region_;
  // A compositor draws the window: its cut-away parts must be transparent pixels too.
  bool translucent_ = false;
};

}  // namespace desktop::x11
