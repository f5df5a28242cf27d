#pragma once
// A canvas that keeps its own 32-bit pixels: fill, line, picture and clip go through the shared
// raster, so that they come out the same on every desktop. Text is each desktop's own.
#include <optional>

#include "desktop/canvas.h"
#include "desktop/raster.h"

namespace desktop {

class RasterCanvas : public Canvas {
 public:
  Argb ClearColor() const { return clearColor_; }

  void Fill(const Rect& r, Argb color) final { Surface().Fill(r, color); }
  void Line(int x1, int y1, int x2, int y2, Argb color, int width) final {
    Surface().Line(x1, y1, x2, y2, color, width);
  }
  void Blit(int x, int y, const Picture& picture) final { Surface().Blit(x, y, picture); }
  void SetClip(const std::optional<Region>& clip) final { clip_ = clip; }

 protected:
  // The pixels, ready to be written (a desktop that draws text itself has finished it).
  virtual PixelBuffer Pixels() = 0;
  const std::optional<Region>& Clip() const { return clip_; }
  void ClearClip() { clip_.reset(); }
  Argb clearColor_ = 0xFFFFFFFF;

 private:
  Raster Surface() { return Raster(Pixels(), &clip_); }
  std::optional<Region> clip_;
};

}  // namespace desktop
