// The Linux desktop's entry point: Qt on X11, then the game.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "desktop/qt/image_canvas.h"
#include "desktop/qt/qt_desktop.h"
#include "desktop/qt/x11_window.h"
#include "forms/pictures.h"
#include "game/game_state.h"

int main(int, char**) {
  // The program takes no command line. Qt's own options (-display, -platform, ...) are not
  // read from it either, so the windows and the key reader always use the display in DISPLAY.
  static char name[] = "taskmole";
  static char* args[] = {name, nullptr};
  static int count = 1;

  const char* display = std::getenv("DISPLAY");
  // Qt would abort with a core dump where no X server answers; say so plainly instead.
  if (!desktop::qt::DisplayOpens(display)) {
    std::fprintf(stderr, "taskmole: cannot open the X display '%s'\n",
                 display != nullptr ? display : "");
    return 1;
  }
  // Only X11 lets a window place and shape itself; under Wayland, XWayland serves.
  qputenv("QT_QPA_PLATFORM", "xcb");
  // One pixel is one pixel: the game lays itself out in pixels of a 96-dpi screen.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(count, args);
  QApplication::setApplicationName("taskmole");
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(
      QIcon(QPixmap::fromImage(desktop::qt::ToQImage(forms::IconPicture()))));

  desktop::qt::QtDesktop desk;
  desktop::SetPlatform(&desk);
  game::Main();
}
