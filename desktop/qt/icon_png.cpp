// Writes the program's icon as a PNG file, for the desktop's icon theme.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "desktop/qt/image_canvas.h"
#include "forms/pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  const QImage icon = desktop::qt::ToQImage(forms::IconPicture());
  return icon.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
