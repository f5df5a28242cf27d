/*
 * Draws by overwriting pixels in a buffer that the caller owns, without blending. Fill, Line and
 * Blit all end in Put, which drops what lies outside the buffer or the clip, so shapes may hang
 * over the edges.
 */
#include "desktop/raster.h"

#include <algorithm>
#include <cstdlib>

namespace desktop {

void Raster::Put(int x, int y, Argb color) {
  if (x < 0 || y < 0 || x >= buffer_.width || y >= buffer_.height) return;
  if (clip_ != nullptr && clip_->has_value() && !(*clip_)->Contains(x, y)) return;
  buffer_.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer_.stride) +
                 static_cast<std::size_t>(x)] = color;
}

void Raster::Fill(const Rect& r, Argb color) {
  const int top = std::max(0, r.top), bottom = std::min(buffer_.height, r.bottom);
  const int left = std::max(0, r.left), right = std::min(buffer_.width, r.right);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x)
      Put(x, y, color);
  }
}

void LinePixels(int x1, int y1, int x2, int y2, int width,
                const std::function<void(int, int)>& put) {
  const int w = std::max(1, width);
  // Width 3 covers x-1 to x+1; an even width leans to the top left, so 2 covers x-1 and x.
  const int off = w / 2;
  auto plot = [&](int x, int y) {
    for (int dy = 0; dy < w; ++dy) {
      for (int dx = 0; dx < w; ++dx)
        put(x - off + dx, y - off + dy);
    }
  };
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  // dy is kept negative, so err weighs both axes. From (0,0) to (3,1) it starts at 3 - 1 = 2, and
  // the walk plots (0,0), (1,0), (2,1).
  int err = dx + dy;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    plot(x, y);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void Raster::Line(int x1, int y1, int x2, int y2, Argb color, int width) {
  LinePixels(x1, y1, x2, y2, width, [&](int x, int y) { Put(x, y, color); });
}

void Raster::Blit(int x, int y, const Picture& picture) {
  for (int py = 0; py < picture.height; ++py) {
    for (int px = 0; px < picture.width; ++px) {
      const Argb c = picture.At(px, py);
      if ((c >> 24) != 0) Put(x + px, y + py, c);
    }
  }
}

}  // namespace desktop
