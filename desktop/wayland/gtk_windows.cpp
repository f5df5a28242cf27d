/*
 * Builds a window's widgets by its style, places them, paints the canvas into them and passes
 * their events to the host and the runtime. Rectangles, regions and the canvas are in device
 * pixels, while GTK works in logical ones, so Place, ApplyInputShape, Paint and OnPress each
 * convert by the host's scale. For a borderless window Place also works out place_, whose offsets
 * the other three share: painting adds them and a press takes them off again. The wish to be
 * visible is kept apart from the widget's own state, since a window without room in the free strip
 * is hidden until it has some.
 */
#include "desktop/wayland/gtk_windows.h"

#include <gtk-layer-shell.h>

#include <algorithm>
#include <cmath>

namespace desktop::wayland {

namespace {

// Division in C++ rounds towards zero, which is up for a negative number: -3 / 2 is -1, while this
// gives -((3 + 1) / 2) = -2.
int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The counterpart, rounding up: 3 by 2 gives 2, and -3 by 2 gives -1, where plain division already
// rounds up.
int CeilDiv(int a, int b) {
  return a >= 0 ? (a + b - 1) / b : -(-a / b);
}

}  // namespace

GtkWidget* TitleBar(const std::string& title) {
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), title.c_str());
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  // Nothing left of the colon and only the close box right of it, whatever layout the desktop's
  // settings ask for.
  gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), ":close");
  gtk_style_context_add_class(gtk_widget_get_style_context(bar), "titlebar");
  return bar;
}

NativeWindow::NativeWindow(WindowHost& host, WindowId id, const WindowSpec& spec,
                           NativeWindow* parent)
    : host_(host),
      id_(id),
      style_(spec.style),
      name_(spec.name),
      events_(spec.events),
      parent_(parent) {
  // Matches the 1 x 1 rectangle the window starts with, so a paint before the first geometry has a
  // picture.
  canvas_.GrowTo(1, 1);
  if (style_ == WindowStyle::Child) {
    widget_ = gtk_drawing_area_new();
    gtk_widget_add_events(widget_, GDK_BUTTON_PRESS_MASK);
    if (parent_ != nullptr) gtk_fixed_put(GTK_FIXED(parent_->Container()), widget_, 0, 0);
    g_object_ref(widget_);
  } else {
    widget_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget_);
    // Has to come before the window is realized, while its surface has no role yet.
    gtk_layer_init_for_window(window);
    gtk_layer_set_namespace(window, "taskmole");
    gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_TOP);
    // Placed within what the panels leave free, and leaving the others their room.
    gtk_layer_set_exclusive_zone(window, 0);
    gtk_widget_add_events(widget_, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK |
                                       GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    g_signal_connect(widget_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(widget_, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(widget_, "key-release-event", G_CALLBACK(OnKey), this);
    g_signal_connect(widget_, "focus-in-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(widget_, "focus-out-event", G_CALLBACK(OnFocus), this);
    if (style_ == WindowStyle::Borderless) {
      gtk_window_set_title(window, name_.c_str());
      // Anchored to these two edges, the surface is placed by its left and bottom margins alone. A
      // dialog gets no anchor, which is what centres it.
      gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_BOTTOM, TRUE);
      gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
      // Transparent outside the outline: the compositor blends what lies beneath.
      if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget_)))
        gtk_widget_set_visual(widget_, rgba);
      gtk_widget_set_app_paintable(widget_, TRUE);
      gtk_window_set_decorated(window, FALSE);
    } else {
      // Centred in the free strip, with the toolkit's own title bar and close box: a layer
      // surface has no frame of the compositor's, and GTK draws none of its own for it.
      GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      GtkWidget* bar = TitleBar(spec.caption);
      gtk_box_pack_start(GTK_BOX(column), bar, FALSE, FALSE, 0);
      gtk_window_set_title(window, spec.caption.c_str());
      gtk_window_set_resizable(window, FALSE);
      gtk_window_set_decorated(window, FALSE);
      fixed_ = gtk_fixed_new();
      area_ = gtk_drawing_area_new();
      gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK);
      // Put in before any child, so the children added later are drawn over it.
      gtk_fixed_put(GTK_FIXED(fixed_), area_, 0, 0);
      gtk_box_pack_start(GTK_BOX(column), fixed_, FALSE, FALSE, 0);
      gtk_container_add(GTK_CONTAINER(widget_), column);
    }
  }
  // In a dialog drawing and presses belong to the inner area, so their coordinates start below the
  // title bar.
  GtkWidget* painted = area_ != nullptr ? area_ : widget_;
  g_signal_connect(painted, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(painted, "button-press-event", G_CALLBACK(OnPress), this);
}

NativeWindow::~NativeWindow() {
  gtk_widget_destroy(widget_);
  // A child's reference is the program's own: its parent may have gone first.
  if (style_ == WindowStyle::Child) g_object_unref(widget_);
}

// A child whose parent holds no window has a topmost widget that is not a GtkWindow; the answer is
// then null.
GtkWindow* NativeWindow::Top() const {
  GtkWidget* top = gtk_widget_get_toplevel(widget_);
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

GtkWidget* NativeWindow::Container() {
  if (fixed_ == nullptr) {
    // A borderless window with children: they go in a fixed container over the whole of it.
    fixed_ = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(widget_), fixed_);
  }
  return fixed_;
}

void NativeWindow::SetPixelGeometry(const Rect& r) {
  rect_ = r;
  // An empty or inverted rectangle counts as one pixel each way, here and wherever the size is
  // worked out again.
  const int w = std::max(1, r.right - r.left), h = std::max(1, r.bottom - r.top);
  canvas_.GrowTo(w, h);
  Place();
}

// Works from the stored device pixels each time, so it can run again after a change of scale
// without adding up rounding errors. Sizes of children and dialogs round down, but not to nothing:
// 101 pixels at scale 2 become 50, and 1 pixel becomes 1.
void NativeWindow::Place() {
  const int s = host_.Scale();
  const int w = std::max(1, rect_.right - rect_.left), h = std::max(1, rect_.bottom - rect_.top);
  switch (style_) {
    case WindowStyle::Child:
      gtk_widget_set_size_request(widget_, std::max(1, w / s), std::max(1, h / s));
      if (parent_ != nullptr) {
        gtk_fixed_move(GTK_FIXED(parent_->Container()), widget_, rect_.left / s, rect_.top / s);
      }
      break;
    case WindowStyle::FixedDialog:
      gtk_widget_set_size_request(area_, std::max(1, w / s), std::max(1, h / s));
      break;
    case WindowStyle::Borderless: {
      const Rect free = host_.FreeArea();
      place_ = PlaceInFreeStrip(rect_, free.right - free.left, free.bottom - free.top, s);
      // No room for it in the strip: the widget is hidden but visible_ stays as it was, so a later
      // call that finds a place shows the window again.
      if (!place_) {
        if (gtk_widget_get_visible(widget_)) gtk_widget_hide(widget_);
        break;
      }
      GtkWindow* window = GTK_WINDOW(widget_);
      gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_LEFT, place_->left);
      gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_BOTTOM, place_->bottom);
      // The request is only a minimum; the resize after it is what lets the window become smaller
      // again.
      gtk_widget_set_size_request(widget_, place_->width, place_->height);
      gtk_window_resize(window, place_->width, place_->height);
      // The shape depends on the scale and on the offsets in place_, so it is made again once both
      // are known.
      ApplyInputShape();
      if (visible_ && !gtk_widget_get_visible(widget_)) gtk_widget_show_all(widget_);
      break;
    }
  }
  Invalidate();
}

void NativeWindow::SetRegion(std::optional<Region> region) {
  region_ = std::move(region);
  ApplyInputShape();
  Invalidate();
}

void NativeWindow::ApplyInputShape() {
  if (style_ != WindowStyle::Borderless) return;
  // Presses land only inside the outline: one through a hole reaches what lies beneath.
  if (!region_) {
    // Null removes the shape, and the whole surface takes presses. A region without rectangles is
    // another case: its shape is empty and takes none.
    gtk_widget_input_shape_combine_region(widget_, nullptr);
    return;
  }
  const int s = host_.Scale();
  const int ox = place_ ? place_->offsetX : 0, oy = place_ ? place_->offsetY : 0;
  cairo_region_t* shape = cairo_region_create();
  for (const Rect& r : region_->Rects()) {
    // Rounded outwards, so that no pixel of the outline is left without input. At scale 2 with no
    // offset, left 3 and right 6 give 1 and 3: a box 2 wide that covers device pixels 2 to 6.
    const cairo_rectangle_int_t box{FloorDiv(r.left + ox, s), FloorDiv(r.top + oy, s),
                                    CeilDiv(r.right + ox, s) - FloorDiv(r.left + ox, s),
                                    CeilDiv(r.bottom + oy, s) - FloorDiv(r.top + oy, s)};
    cairo_region_union_rectangle(shape, &box);
  }
  gtk_widget_input_shape_combine_region(widget_, shape);
  cairo_region_destroy(shape);
}

void NativeWindow::Show() {
  // Kept even if the window cannot be shown yet: Place reads it once there is room.
  visible_ = true;
  if (style_ == WindowStyle::Child) {
    gtk_widget_show(widget_);
    return;
  }
  if (style_ == WindowStyle::Borderless && !place_) return;
  gtk_widget_show_all(widget_);
}

void NativeWindow::Hide() {
  visible_ = false;
  gtk_widget_hide(widget_);
}

void NativeWindow::SetCaption(std::string_view caption) {
  if (style_ != WindowStyle::FixedDialog) return;
  // A string_view need not end in a null character, which GTK's functions need.
  const std::string text(caption);
  gtk_window_set_title(GTK_WINDOW(widget_), text.c_str());
  // The constructor packed the title bar into the column first, so it is the head of the list. The
  // list is the caller's to free, the widgets in it are not.
  GtkWidget* column = gtk_bin_get_child(GTK_BIN(widget_));
  GList* children = gtk_container_get_children(GTK_CONTAINER(column));
  if (children != nullptr && GTK_IS_HEADER_BAR(children->data))
    gtk_header_bar_set_title(GTK_HEADER_BAR(children->data), text.c_str());
  g_list_free(children);
}

void NativeWindow::Invalidate() {
  gtk_widget_queue_draw(area_ != nullptr ? area_ : widget_);
}

void NativeWindow::Paint(cairo_t* cr) {
  const int s = host_.Scale();
  const int w = std::max(1, rect_.right - rect_.left), h = std::max(1, rect_.bottom - rect_.top);
  if (style_ == WindowStyle::Borderless) {
    // SOURCE replaces what is there, alpha included; painting a transparent colour with OVER would
    // change nothing.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  // Device pixels from here on: one a buffer pixel, so the pictures stay whole pixels.
  cairo_scale(cr, 1.0 / s, 1.0 / s);
  // After the scaling, so the offsets count as device pixels.
  if (style_ == WindowStyle::Borderless && place_)
    cairo_translate(cr, place_->offsetX, place_->offsetY);
  // The overlay goes on a copy, so that windowless controls never stick to the image.
  ImageCanvas frame = ImageCanvas::Over(canvas_.CopyOf(w, h), canvas_.ClearColor());
  if (events_ != nullptr) events_->PaintOverlay(frame);
  if (region_ && style_ != WindowStyle::FixedDialog) {
    // All the rectangles go into one path before the clip. Clipping to each in turn would leave
    // only what they have in common.
    for (const Rect& r : region_->Rects())
      cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr);
  }
  cairo_set_source_surface(cr, frame.Image().Get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
}

gboolean NativeWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
  static_cast<NativeWindow*>(self)->Paint(cr);
  return FALSE;  // a dialog's children draw over it
}

gboolean NativeWindow::OnPress(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* win = static_cast<NativeWindow*>(self);
  // GDK sends a double click as an extra event after the second press; dropped here, each press
  // counts once.
  if (event->type != GDK_BUTTON_PRESS) return TRUE;
  // The host hears of the press even where the window is detached or the button is one the runtime
  // does not know.
  win->host_.Pressed(*win);
  if (win->events_ == nullptr) return TRUE;
  // The runtime takes buttons as bits: left 1, right 2, middle 4. GDK numbers the middle one 2 and
  // the right one 3.
  int button = 0;
  if (event->button == 1) button = 1;
  if (event->button == 3) button = 2;
  if (event->button == 2) button = 4;
  if (button == 0) return TRUE;
  const guint m = event->state;
  // Bits again: Shift 1, Control 2, Alt 4, so Shift with Control gives 3.
  const int shift =
      (m & GDK_SHIFT_MASK ? 1 : 0) | (m & GDK_CONTROL_MASK ? 2 : 0) | (m & GDK_MOD1_MASK ? 4 : 0);
  const int s = win->host_.Scale();
  // From logical to device pixels, then back by the offset Paint added: x 10.5 at scale 2 is 21,
  // and with an offset of 4 it is 17. Floor keeps a point just left of the edge outside: -0.5
  // becomes -1, where a cast alone would give 0.
  int x = static_cast<int>(std::floor(event->x * s)),
      y = static_cast<int>(std::floor(event->y * s));
  if (win->style_ == WindowStyle::Borderless && win->place_) {
    x -= win->place_->offsetX;
    y -= win->place_->offsetY;
  }
  win->events_->MouseDown(button, shift, x, y);
  return TRUE;
}

gboolean NativeWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* win = static_cast<NativeWindow*>(self);
  // The host gets each press and release before a dialog can use it up, so the keys a dialog
  // answers to reach it too.
  win->host_.KeyEvent(*win, *event);
  if (win->style_ == WindowStyle::FixedDialog && win->events_ != nullptr &&
      event->type == GDK_KEY_PRESS) {
    // Taken on the press only, and kept from GTK, so a button with the focus does not act on the
    // same key as well.
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
      win->events_->DialogKey(kVkReturn);
      return TRUE;
    }
    if (event->keyval == GDK_KEY_Escape) {
      win->events_->DialogKey(kVkEscape);
      return TRUE;
    }
  }
  // A dialog's buttons take Space and Tab as the toolkit has them; the game's own windows
  // read the key state instead.
  return win->style_ == WindowStyle::Borderless;
}

gboolean NativeWindow::OnDelete(GtkWidget* widget, GdkEvent*, gpointer self) {
  auto* win = static_cast<NativeWindow*>(self);
  if (win->style_ == WindowStyle::Borderless) {
    // No close box: the compositor closed the surface, its output gone. It shows again on the
    // output the compositor gives now.
    ShowAgain(widget);
    return TRUE;
  }
  if (win->events_ != nullptr) win->events_->CloseRequested();
  return TRUE;  // the runtime decides, and destroys the window itself
}

// The work waits for an idle moment, since the caller is still inside the close event. The
// reference taken for it keeps the widget's memory valid until then, and is dropped with the
// source.
void ShowAgain(GtkWidget* window) {
  if (!gtk_widget_get_visible(window)) return;
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer data) {
        auto* w = static_cast<GtkWidget*>(data);
        // Asked again, because the window may have been hidden while this waited; it must not come
        // back then.
        if (gtk_widget_get_visible(w)) {
          gtk_widget_hide(w);
          gtk_widget_show_all(w);
        }
        return G_SOURCE_REMOVE;
      },
      g_object_ref(window), g_object_unref);
}

gboolean NativeWindow::OnFocus(GtkWidget*, GdkEventFocus* event, gpointer self) {
  auto* win = static_cast<NativeWindow*>(self);
  win->host_.Focus(*win, event->in != 0);
  // Lets GTK go on to its own focus handling, which its widgets need.
  return FALSE;
}

}  // namespace desktop::wayland
