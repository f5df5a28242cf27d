#include "desktop/wayland/gtk_free_area.h"

#include <gtk-layer-shell.h>

#include "desktop/wayland/gtk_windows.h"

#include <algorithm>

namespace desktop::wayland {

FreeArea::FreeArea(std::function<void()> changed) : changed_(std::move(changed)) {
  Make(free_, 0);
  Make(whole_, -1);
}

FreeArea::~FreeArea() {
  gtk_widget_destroy(free_.window);
  gtk_widget_destroy(whole_.window);
}

void FreeArea::Make(Probe& probe, int exclusiveZone) {
  probe.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(probe.window);
  gtk_layer_init_for_window(window);
  gtk_layer_set_namespace(window, "taskmole");
  // Beneath every window, drawn transparent, taking no press: nothing of it can be seen.
  gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_BACKGROUND);
  for (auto edge : {GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT, GTK_LAYER_SHELL_EDGE_TOP,
                    GTK_LAYER_SHELL_EDGE_BOTTOM})
    gtk_layer_set_anchor(window, edge, TRUE);
  // -1: over the whole output, whatever the panels reserve; 0: within what they leave.
  gtk_layer_set_exclusive_zone(window, exclusiveZone);
  gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(probe.window)))
    gtk_widget_set_visual(probe.window, rgba);
  gtk_widget_set_app_paintable(probe.window, TRUE);
  gtk_window_set_decorated(window, FALSE);
  // GTK's own size until the compositor's first configure, which no output has.
  gtk_window_set_default_size(window, 1, 1);
  g_signal_connect(probe.window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) {
                     cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                     cairo_set_source_rgba(cr, 0, 0, 0, 0);
                     cairo_paint(cr);
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(probe.window, "size-allocate", G_CALLBACK(OnSize), this);
  // Its output gone, it measures the one the compositor gives now.
  g_signal_connect(probe.window, "delete-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) {
                     ShowAgain(w);
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(probe.window, "notify::scale-factor", G_CALLBACK(OnScale), this);
  gtk_widget_realize(probe.window);
  cairo_region_t* none = cairo_region_create();
  gtk_widget_input_shape_combine_region(probe.window, none);
  cairo_region_destroy(none);
  gtk_widget_show(probe.window);
}

void FreeArea::OnSize(GtkWidget* widget, GdkRectangle* allocation, gpointer self) {
  auto* area = static_cast<FreeArea*>(self);
  Probe& probe = widget == area->free_.window ? area->free_ : area->whole_;
  if (probe.width == allocation->width && probe.height == allocation->height) return;
  const bool known = probe.width > 1 && probe.height > 1;  // 1 x 1: not configured yet
  probe.width = allocation->width;
  probe.height = allocation->height;
  if (known && area->changed_) area->changed_();
}

void FreeArea::OnScale(GObject*, GParamSpec*, gpointer self) {
  auto* area = static_cast<FreeArea*>(self);
  if (area->free_.width > 1 && area->changed_) area->changed_();
}

void FreeArea::Remap() {
  ShowAgain(free_.window);
  ShowAgain(whole_.window);
}

int FreeArea::Scale() const {
  return std::max(1, gtk_widget_get_scale_factor(free_.window));
}

bool FreeArea::WaitUntilKnown(int maxMs) {
  bool late = false;
  const guint timer = g_timeout_add(
      static_cast<guint>(maxMs),
      +[](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &late);
  // A size of 1 x 1 is GTK's own, before the compositor's first configure.
  const auto known = [this] {
    return free_.width > 1 && free_.height > 1 && whole_.width > 1 && whole_.height > 1;
  };
  while (!known() && !late)
    g_main_context_iteration(nullptr, TRUE);
  // The output's scale comes as the surface enters it, once its first frame is shown.
  while (known() && !late && !gtk_widget_get_mapped(free_.window))
    g_main_context_iteration(nullptr, TRUE);
  gdk_display_sync(gdk_display_get_default());
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  if (!late) g_source_remove(timer);
  return known();
}

}  // namespace desktop::wayland
