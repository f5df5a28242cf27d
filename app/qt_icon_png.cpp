// Writes the program's icon at one size as a PNG file, for the desktop's icon theme.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "desktop/x11/qt_canvas.h"
#include "forms/pictures.h"

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 1 || size > 1024) {
    std::fprintf(stderr, "usage: %s SIZE OUTPUT.png\n", argv[0]);
    return 2;
  }
  const QImage icon = desktop::x11::ToQImage(forms::IconPictureAt(size));
  return icon.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
