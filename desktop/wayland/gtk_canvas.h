#pragma once
// A window's persistent image on Wayland: a cairo image drawn on pixel for pixel, text through
// Pango.
#include <cairo.h>

#include "desktop/raster_canvas.h"

namespace desktop::wayland {

// A cairo surface, released with the last owner.
class CairoImage {
 public:
  CairoImage() = default;
  CairoImage(int width, int height);  // RGB24
  static CairoImage Adopt(cairo_surface_t* surface);
  ~CairoImage();
  CairoImage(const CairoImage&) = delete;
  CairoImage& operator=(const CairoImage&) = delete;
  CairoImage(CairoImage&& other) noexcept;
  CairoImage& operator=(CairoImage&& other) noexcept;

  cairo_surface_t* Get() const { return surface_; }
  int Width() const;
  int Height() const;

 private:
  cairo_surface_t* surface_ = nullptr;
};

class ImageCanvas final : public RasterCanvas {
 public:
  const CairoImage& Image() const { return image_; }
  // Keeps what is drawn; the new part takes the clear colour.
  void GrowTo(int width, int height);
  // A copy of the top-left width x height, for painting the overlay on.
  CairoImage CopyOf(int width, int height) const;

  void Clear(Argb color) override;
  void Text(int x, int y, const Font& font, Argb color, std::string_view utf8) override;
  int TextWidth(const Font& font, std::string_view utf8) override;
  int TextHeight(const Font& font) override;

  // A canvas over a copy, drawn on for one frame.
  static ImageCanvas Over(CairoImage image, Argb clearColor);

 private:
  PixelBuffer Pixels() override;
  CairoImage image_;
};

// A picture as a cairo image with its alpha (premultiplied, as cairo keeps it).
CairoImage ToCairo(const Picture& picture);

}  // namespace desktop::wayland
