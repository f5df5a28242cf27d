// The Linux program: Qt on X11, then the game.
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "desktop/desktop_scale.h"
#include "desktop/scaled_desktop.h"
#include "desktop/trace.h"
#include "desktop/x11/qt_canvas.h"
#include "desktop/x11/qt_desktop.h"
#include "desktop/x11/qt_x11.h"
#include "forms/pictures.h"
#include "game/main_loop.h"
#include "texts/language.h"

namespace {

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// Qt loads plugins from the program's own folder as well as from the system's, and in a shared
// folder another user could put a library there. Qt adds that folder as the application is made,
// before a program could take it out, unless a setting of the paths made beforehand dropped it:
// so it is named in QT_PLUGIN_PATH just while the setting is made, and that variable is then put
// back. The system's folder is what main sets once more when the application is up; a qt.conf
// beside the program has no say in it, since the build puts Qt's own paths where Qt looks first.
QString SystemPluginsOnly() {
  const QString system = QLibraryInfo::path(QLibraryInfo::PluginsPath);
  std::error_code ec;
  const std::filesystem::path own = std::filesystem::canonical("/proc/self/exe", ec).parent_path();
  const std::optional<std::string> given = Variable("QT_PLUGIN_PATH");
  if (!ec) qputenv("QT_PLUGIN_PATH", QByteArray::fromStdString(own.string()));
  QCoreApplication::setLibraryPaths({system});
  if (given) {
    qputenv("QT_PLUGIN_PATH", QByteArray::fromStdString(*given));
  } else {
    qunsetenv("QT_PLUGIN_PATH");
  }
  return system;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt's own options (-display, -platform, ...) are refused like any other and never reach Qt,
  // so the windows and the key reader always use the display in DISPLAY.
  if (const auto answer = app::AnswerCommandLine({argv + std::min(argc, 1), argv + argc})) {
    std::fputs(answer->out.c_str(), stdout);
    std::fputs(answer->err.c_str(), stderr);
    return std::fflush(stdout) == 0 ? answer->status : 1;
  }
  static char name[] = "taskmole";
  static char* args[] = {name, nullptr};
  static int count = 1;
  texts::Use(texts::ForGettext(texts::EnvironmentLocale()));

  // With no session bus, libdbus would start one of its own for this run (and leave it behind):
  // an address where no bus can answer says there is none.
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null");
  }
  // Only X11 lets a window place and shape itself; under Wayland, XWayland serves.
  qputenv("QT_QPA_PLATFORM", "xcb");
  // The desktop's scale is the game's to follow, in whole steps and for windows, outlines and
  // pixels alike (Qt would stretch the windows but not their X outlines): Qt stays at one
  // device pixel a pixel, once its variables are read.
  desktop::ScaleHints hints;
  hints.qtScaleFactor = Variable("QT_SCALE_FACTOR");
  hints.qtScreenScaleFactors = Variable("QT_SCREEN_SCALE_FACTORS");
  hints.gdkScale = Variable("GDK_SCALE");
  const desktop::x11::ServerScaleHints server =
      desktop::x11::ReadScaleHints(std::getenv("DISPLAY"));
  hints.xResources = server.resources;
  hints.primaryScreen = server.primaryScreen;
  const int scale = desktop::DesktopScale(hints);
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // Qt sizes its own texts and the room about them (the menus, the box, buttons) by its dpi,
  // which Xft.dpi, or a QT_FONT_DPI of the player's, would set to something else than the game's
  // scale: at 144 the submenu's points and the box's margins would grow, the game's texts and
  // windows not. 96 dpi a game's pixel makes them all one size, scaled as the game is.
  qputenv("QT_FONT_DPI", QByteArray::number(96 * scale));
  const QString plugins = SystemPluginsOnly();
  // Qt connects through the program's own XOpenDisplay (qt_x_open.cpp): where no display
  // answers, it ends with one line rather than abort with a core dump.
  QApplication app(count, args);
  QCoreApplication::setLibraryPaths({plugins});
  QApplication::setApplicationName("taskmole");
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(
      QIcon(QPixmap::fromImage(desktop::x11::ToQImage(forms::IconPicture()))));

  desktop::x11::QtDesktop desk;
  desk.SetTextScale(scale);
  desktop::Trace("scale", std::to_string(scale));
  // At scale 1 the game talks to the desktop directly, exactly as before.
  std::optional<desktop::ScaledDesktop> scaled;
  if (scale > 1) scaled.emplace(desk, scale);
  desktop::SetPlatform(scaled ? static_cast<desktop::Platform*>(&*scaled) : &desk);
  game::Main();
}
