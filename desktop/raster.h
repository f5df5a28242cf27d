#pragma once
// Pixel-exact drawing on a 32-bit pixel buffer, shared by every surface that keeps its own
// pixels, so that lines and pictures come out the same on every desktop.
#include <cstdint>
#include <functional>
#include <optional>

#include "desktop/picture.h"
#include "desktop/region.h"

namespace desktop {

struct PixelBuffer {
  Argb* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // pixels from one row to the next
};

// The pixels a line covers, each once or more: Bresenham from (x1, y1) to (x2, y2) without the
// end point, a wider pen a square of width x width centred on each point. One walk for every
// surface, so that a line drawn larger covers the same pixels, only bigger.
void LinePixels(int x1, int y1, int x2, int y2, int width,
                const std::function<void(int, int)>& put);

class Raster {
 public:
  explicit Raster(PixelBuffer buffer, const std::optional<Region>* clip = nullptr)
      : buffer_(buffer), clip_(clip) {}

  void Fill(const Rect& r, Argb color);
  // Bresenham without the end point; a wider pen is a square centred on each point.
  void Line(int x1, int y1, int x2, int y2, Argb color, int width);
  // Pixels with alpha 0 are left alone.
  void Blit(int x, int y, const Picture& picture);

 private:
  void Put(int x, int y, Argb color);
  PixelBuffer buffer_;
  const std::optional<Region>* clip_;
};

}  // namespace desktop
