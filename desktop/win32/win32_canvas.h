#pragma once
// A window's persistent image on Windows: a DIB section in a memory DC, the form's hdc. Fill,
// line and picture go pixel for pixel through the shared raster; text goes through GDI.
#include "desktop/raster_canvas.h"
#include "desktop/win32/win32_gdi.h"

namespace desktop::win32 {

// The GDI font for one of the game's fonts; made once and kept while the program runs.
HFONT FontFor(const Font& font);

class DibCanvas final : public RasterCanvas {
 public:
  HDC Dc() const { return surface_.Dc(); }
  int Width() const { return surface_.Width(); }
  int Height() const { return surface_.Height(); }
  // Keeps what is drawn; the new part takes the clear colour.
  void GrowTo(int width, int height);
  // The first width x height pixels of another image, and its clear colour.
  void CopyFrom(const DibCanvas& other, int width, int height);

  void Clear(Argb color) override;
  void Text(int x, int y, const Font& font, Argb color, std::string_view utf8) override;
  int TextWidth(const Font& font, std::string_view utf8) override;
  int TextHeight(const Font& font) override;

 private:
  PixelBuffer Pixels() override;
  DibSurface surface_;
};

}  // namespace desktop::win32
