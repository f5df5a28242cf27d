// The Wayland floor: the least program that does the rising mole's work on a layer surface, as
// the native front end must. GTK 3 and gtk-layer-shell, as that front end is built on (its
// menus and boxes are the toolkit's own, so the toolkit's start and main loop are part of any
// such program): a 30 x 29 surface on the top layer, anchored at the bottom of the free strip,
// waits with the keyboard for Return (the prompt); then each 20 ms pass, on absolute deadlines,
// it draws the mole risen one pixel more or less, cut at the bottom line, and sets the input
// region to the outline that shows. It writes each pass as the game's TASKMOLE_PASS_TRACE does,
// and "shown MICROSECONDS" (the steady clock) on standard output when its first frame is drawn.
#include <gtk-layer-shell.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/floor_outline.h"

namespace {

using bench::floor::Box;
namespace fl = bench::floor;

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Floor {
  GtkWidget* window = nullptr;
  int rows = fl::kHeight;  // of the mole showing, from its top, at the surface's bottom
  fl::Rise rise{fl::kHeight};
  bool rising = false;
  bool shown = false;
  std::int64_t deadlineUs = 0;
  FILE* passes = nullptr;
  std::string pending;
  int lines = 0;
};

// The outline's visible rows, placed at the surface's bottom.
cairo_region_t* Outline(int rows) {
  Box cut[fl::kOutlineBoxes];
  const int n = fl::CutOutline(rows, cut);
  cairo_region_t* region = cairo_region_create();
  const int dy = fl::kHeight - rows;
  for (int i = 0; i < n; ++i) {
    const cairo_rectangle_int_t r{cut[i].left, cut[i].top + dy, cut[i].right - cut[i].left,
                                  cut[i].bottom - cut[i].top};
    cairo_region_union_rectangle(region, &r);
  }
  return region;
}

gboolean Draw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* f = static_cast<Floor*>(data);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_paint(cr);
  cairo_region_t* region = Outline(f->rows);
  gdk_cairo_region(cr, region);
  cairo_set_source_rgb(cr, 0x8b / 255.0, 0x5a / 255.0, 0x2b / 255.0);
  cairo_fill(cr);
  cairo_region_destroy(region);
  if (!f->shown) {
    f->shown = true;
    std::printf("shown %lld\n", static_cast<long long>(NowUs()));
    std::fflush(stdout);
  }
  return FALSE;
}

void Show(Floor& f, int rows) {
  if (rows < 0) return;
  f.rows = rows;
  cairo_region_t* region = Outline(rows);
  gtk_widget_input_shape_combine_region(f.window, region);
  cairo_region_destroy(region);
  gtk_widget_queue_draw(f.window);
}

void LogPass(Floor& f, std::int64_t began) {
  if (f.passes == nullptr) return;
  char line[64];
  // The tick: the millisecond the pass was due, as the game's clock counts them.
  std::snprintf(line, sizeof line, "%lu %lld %lld\n",
                static_cast<unsigned long>(static_cast<std::uint32_t>(f.deadlineUs / 1000)),
                static_cast<long long>(began), static_cast<long long>(NowUs()));
  f.pending += line;
  if (++f.lines < 50) return;
  std::fputs(f.pending.c_str(), f.passes);
  std::fflush(f.passes);
  f.pending.clear();
  f.lines = 0;
}

// A pass: the rise's step, its outline shown; the next deadline set.
gboolean Pass(gpointer data) {
  auto* f = static_cast<Floor*>(data);
  const std::int64_t began = NowUs();
  f->rise.Step();
  // Without a window to move, the rows showing are the whole of the step.
  f->rise.RowsBeforeMove();
  Show(*f, f->rise.RowsAfterMove());
  LogPass(*f, began);
  f->deadlineUs += fl::kPassMs * 1000;
  // Held up for more than a pass (the machine, not the program): on from now, no rush.
  if (NowUs() - f->deadlineUs > fl::kPassMs * 1000) f->deadlineUs = NowUs();
  return G_SOURCE_CONTINUE;
}

// A source due at an absolute time on the monotonic clock, as the game's passes are.
struct DeadlineSource {
  GSource source;
  Floor* floor;
};

gboolean Prepare(GSource* s, gint* timeout) {
  auto* d = reinterpret_cast<DeadlineSource*>(s);
  const std::int64_t left = d->floor->deadlineUs - NowUs();
  *timeout = left <= 0 ? 0 : static_cast<gint>((left + 999) / 1000);
  g_source_set_ready_time(s, g_get_monotonic_time() + (left > 0 ? left : 0));
  return left <= 0;
}

gboolean Dispatch(GSource*, GSourceFunc callback, gpointer data) {
  return callback(data);
}

GSourceFuncs kDeadlineFuncs = {Prepare, nullptr, Dispatch, nullptr, nullptr, nullptr};

gboolean Key(GtkWidget*, GdkEventKey* e, gpointer data) {
  auto* f = static_cast<Floor*>(data);
  if (f->rising || (e->keyval != GDK_KEY_Return && e->keyval != GDK_KEY_KP_Enter)) return FALSE;
  f->rising = true;
  gtk_layer_set_keyboard_mode(GTK_WINDOW(f->window), GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
  f->deadlineUs = NowUs();
  GSource* s = g_source_new(&kDeadlineFuncs, sizeof(DeadlineSource));
  reinterpret_cast<DeadlineSource*>(s)->floor = f;
  g_source_set_callback(s, Pass, f, nullptr);
  g_source_set_priority(s, G_PRIORITY_HIGH);
  g_source_attach(s, nullptr);
  Show(*f, f->rise.RowsAfterMove());
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (!gtk_layer_is_supported()) {
    std::fprintf(stderr, "floor: no layer shell\n");
    return 1;
  }
  Floor f;
  if (const char* path = std::getenv("TASKMOLE_PASS_TRACE"); path != nullptr && *path != '\0')
    f.passes = std::fopen(path, "a");
  f.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(f.window);
  gtk_widget_set_app_paintable(f.window, TRUE);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(f.window)))
    gtk_widget_set_visual(f.window, rgba);
  gtk_window_set_default_size(w, fl::kWidth, fl::kHeight);
  gtk_layer_init_for_window(w);
  gtk_layer_set_namespace(w, "floor");
  gtk_layer_set_layer(w, GTK_LAYER_SHELL_LAYER_TOP);
  gtk_layer_set_anchor(w, GTK_LAYER_SHELL_EDGE_BOTTOM, TRUE);
  gtk_layer_set_anchor(w, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
  gtk_layer_set_margin(w, GTK_LAYER_SHELL_EDGE_LEFT, fl::kLeft);
  // The prompt takes the keyboard, as the game's does; the rise needs none.
  gtk_layer_set_keyboard_mode(w, GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, fl::kWidth, fl::kHeight);
  gtk_container_add(GTK_CONTAINER(f.window), area);
  g_signal_connect(area, "draw", G_CALLBACK(Draw), &f);
  g_signal_connect(f.window, "key-press-event", G_CALLBACK(Key), &f);
  g_signal_connect(f.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(f.window);
  Show(f, fl::kHeight);
  gtk_main();
}
