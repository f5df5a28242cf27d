// The end-to-end tests run on the X server in DISPLAY; Qt only helps them measure and save.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "desktop/x11/qt_canvas.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  desktop::x11::InstallFontSubstitutes();  // to measure text as the game does
  return RUN_ALL_TESTS();
}
