// The Linux desktop's entry point: Qt on X11, then the game.
#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "desktop/qt/image_canvas.h"
#include "desktop/qt/qt_desktop.h"
#include "forms/pictures.h"
#include "game/game_state.h"

int main(int argc, char** argv) {
  // Only X11 lets a window place and shape itself; under Wayland, XWayland serves.
  qputenv("QT_QPA_PLATFORM", "xcb");
  // One pixel is one pixel: the game lays itself out in pixels of a 96-dpi screen.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  QApplication::setApplicationName("taskmole");
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(
      QIcon(QPixmap::fromImage(desktop::qt::ToQImage(forms::IconPicture()))));

  desktop::qt::QtDesktop desk;
  desktop::SetPlatform(&desk);
  game::Main();
}
