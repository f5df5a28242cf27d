// The native Wayland program: GTK 3 with the layer shell, then the game.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "desktop/scaled_desktop.h"
#include "desktop/trace.h"
#include "desktop/wayland/gtk_desktop.h"
#include "game/main_loop.h"
#include "texts/language.h"

namespace {

// GDK ends the process itself, with status 1, when the compositor goes; its one line then says
// who is speaking, as the game's own lines do.
GLogWriterOutput Log(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  for (gsize i = 0; i < count; ++i) {
    if (std::strcmp(fields[i].key, "MESSAGE") != 0 || fields[i].length != -1) continue;
    const auto* message = static_cast<const char*>(fields[i].value);
    if (std::strstr(message, "Lost connection") != nullptr ||
        std::strstr(message, "Error reading events") != nullptr ||
        std::strstr(message, "Error flushing display") != nullptr) {
      std::fputs("taskmole: the Wayland display went away\n", stderr);
      return G_LOG_WRITER_HANDLED;
    }
  }
  return g_log_writer_default(level, fields, count, data);
}

}  // namespace

int main(int argc, char** argv) {
  // GTK's own options (--display, --gdk-debug, ...) are refused like any other and never reach
  // GTK, so the windows always go to the compositor in WAYLAND_DISPLAY.
  if (const auto answer = app::AnswerCommandLine({argv + std::min(argc, 1), argv + argc})) {
    std::fputs(answer->out.c_str(), stdout);
    std::fputs(answer->err.c_str(), stderr);
    return std::fflush(stdout) == 0 ? answer->status : 1;
  }
  texts::Use(texts::ForGettext(texts::EnvironmentLocale()));
  // With no session bus, GLib would look for one for this run: an address where no bus can
  // answer says there is none.
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 1);
  }
  // Only a Wayland compositor with a layer shell places these windows; the output's scale is
  // the game's to follow in whole steps, as GDK's would stretch the pictures.
  setenv("GDK_BACKEND", "wayland", 1);
  unsetenv("GDK_SCALE");
  unsetenv("GDK_DPI_SCALE");
  g_log_set_writer_func(Log, nullptr, nullptr);
  int count = 1;
  static char name[] = "taskmole";
  static char* args[] = {name, nullptr};
  char** given = args;
  if (!gtk_init_check(&count, &given)) {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    std::fprintf(stderr, "taskmole: cannot open the Wayland display '%s'\n",
                 display != nullptr ? display : "");
    return 1;
  }
  g_set_prgname("taskmole");
  g_set_application_name("taskmole");

  desktop::wayland::GtkDesktop desk;
  const int scale = desk.OutputScale();
  desktop::Trace("scale", std::to_string(scale));
  // At scale 1 the game talks to the desktop directly, exactly as before.
  std::optional<desktop::ScaledDesktop> scaled;
  if (scale > 1) scaled.emplace(desk, scale);
  desktop::SetPlatform(scaled ? static_cast<desktop::Platform*>(&*scaled) : &desk);
  game::Main();
}
