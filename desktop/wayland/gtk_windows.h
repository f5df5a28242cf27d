#pragma once
// One native window of the game on Wayland. A borderless window is a layer surface on the top
// layer, anchored to the bottom-left of the free strip; a dialog is a layer surface too, with
// the toolkit's own title bar, so that no task list shows it; a child is a drawing area in its
// parent's fixed container.
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "desktop/platform.h"
#include "desktop/wayland/gtk_canvas.h"
#include "desktop/wayland/layer_placement.h"

namespace desktop::wayland {

class NativeWindow;

// The toolkit's title bar with a close box, for a dialog or box on a layer surface.
GtkWidget* TitleBar(const std::string& title);
// A layer surface the compositor closed (its output went) shown again, on the output the
// compositor gives now, once the close has been handled.
void ShowAgain(GtkWidget* window);

// What a window tells the desktop that made it, and asks of it; the desktop outlives its windows.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual int Scale() const = 0;  // device pixels a logical pixel
  virtual Rect FreeArea() const = 0;
  // A press on a window of the game, before it reaches the runtime.
  virtual void Pressed(NativeWindow& window) = 0;
  virtual void KeyEvent(NativeWindow& window, const GdkEventKey& event) = 0;
  virtual void Focus(NativeWindow& window, bool in) = 0;
};

class NativeWindow {
 public:
  NativeWindow(WindowHost& host, WindowId id, const WindowSpec& spec, NativeWindow* parent);
  ~NativeWindow();
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  WindowId Id() const { return id_; }
  WindowStyle Style() const { return style_; }
  const std::string& Name() const { return name_; }
  ImageCanvas& Canvas() { return canvas_; }
  GtkWidget* Widget() const { return widget_; }
  // The GtkWindow that holds this window (itself, where it is top-level).
  GtkWindow* Top() const;
  // The fixed container that children and buttons go into.
  GtkWidget* Container();
  void Detach() { events_ = nullptr; }

  void SetPixelGeometry(const Rect& r);
  // After the free strip or its scale changed: the surface goes where its rectangle now is.
  void Place();
  void SetRegion(std::optional<Region> region);
  void Show();
  void Hide();
  bool Visible() const { return visible_; }
  void SetCaption(std::string_view caption);
  void Invalidate();

 private:
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean OnPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnFocus(GtkWidget*, GdkEventFocus* event, gpointer self);
  void Paint(cairo_t* cr);
  void ApplyInputShape();

  WindowHost& host_;
  WindowId id_;
  WindowStyle style_;
  std::string name_;
  WindowEvents* events_;
  NativeWindow* parent_;
  GtkWidget* widget_ = nullptr;  // the GtkWindow, or the child's drawing area
  GtkWidget* fixed_ = nullptr;   // where children go
  GtkWidget* area_ = nullptr;    // a dialog's own drawing area, under its children
  ImageCanvas canvas_;
  Rect rect_{0, 0, 1, 1};
  std::optional<LayerPlace> place_;
  std::optional<Region> region_;
  bool visible_ = false;
};

}  // namespace desktop::wayland
