#pragma once
// A window's persistent image on Linux: a QImage drawn on pixel for pixel, text through Qt.
#include <QFont>
#include <QImage>
#include <QRegion>

#include "desktop/raster_canvas.h"

namespace desktop::x11 {

// The Windows font names the game asks for, mapped to the fonts this desktop has.
void InstallFontSubstitutes();
// Points at 96 pixels an inch, as the game's 15 twips a pixel assume.
QFont ToQFont(const Font& font);
QImage ToQImage(const Picture& picture);
QRegion ToQRegion(const Region& region);

class ImageCanvas final : public RasterCanvas {
 public:
  ImageCanvas() = default;
  ImageCanvas(QImage image, Argb clearColor);

  const QImage& Image() const { return image_; }
  // Keeps what is drawn; the new part takes the clear colour.
  void GrowTo(int width, int height);

  void Clear(Argb color) override;
  void Text(int x, int y, const Font& font, Argb color, std::string_view utf8) override;
  int TextWidth(const Font& font, std::string_view utf8) override;
  int TextHeight(const Font& font) override;

 private:
  PixelBuffer Pixels() override;
  QImage image_;
};

}  // namespace desktop::x11
