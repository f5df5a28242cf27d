#pragma once
// A window's persistent image on Linux: a QImage drawn on pixel for pixel, text through Qt.
#include <QFont>
#include <QImage>
#include <optional>

#include "desktop/canvas.h"
#include "desktop/raster.h"

namespace desktop::qt {

// The Windows font names the game asks for, mapped to fonts a Linux desktop has.
void InstallFontSubstitutes();
// Points at 96 pixels an inch, as the game's 15 twips a pixel assume.
QFont ToQFont(const Font& font);
QImage ToQImage(const Picture& picture);

class ImageCanvas final : public Canvas {
 public:
  ImageCanvas() = default;
  ImageCanvas(QImage image, Argb clearColor);

  const QImage& Image() const { return image_; }
  Argb ClearColor() const { return clearColor_; }
  // Keeps what is drawn; the new part takes the clear colour.
  void GrowTo(int width, int height);

  void Clear(Argb color) override;
  void Fill(const Rect& r, Argb color) override;
  void Line(int x1, int y1, int x2, int y2, Argb color, int width) override;
  void Text(int x, int y, const Font& font, Argb color, std::string_view utf8) override;
  int TextWidth(const Font& font, std::string_view utf8) override;
  int TextHeight(const Font& font) override;
  void Blit(int x, int y, const Picture& picture) override;
  void SetClip(const std::optional<Region>& clip) override;

 private:
  Raster Surface();
  QImage image_;
  Argb clearColor_ = 0xFFFFFFFF;
  std::optional<Region> clip_;
};

}  // namespace desktop::qt
