/*
 * Converts between the runtime's device pixels and the compositor's logical ones: FreeStrip scales
 * a logical size up, while PlaceInFreeStrip divides a window's edges down, cuts them to the strip
 * and keeps the difference as an offset.
 */
#include "desktop/wayland/layer_placement.h"

#include <algorithm>

namespace desktop::wayland {

namespace {

// Integer division truncates toward zero, so negatives need their own branch: DivUp(-3, 2) is -1,
// DivDown(-3, 2) is -2.
int DivUp(int a, int b) {
  return a >= 0 ? (a + b - 1) / b : -(-a / b);
}

int DivDown(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

std::optional<LayerPlace> PlaceInFreeStrip(const Rect& window, int freeWidth, int freeHeight,
                                           int scale) {
  // Keeps the divisors below from being zero.
  scale = std::max(1, scale);
  // In logical pixels, rounded inward, then cut to the strip.
  const int left = std::max(0, DivUp(window.left, scale));
  const int top = std::max(0, DivUp(window.top, scale));
  const int right = std::min(freeWidth / scale, DivDown(window.right, scale));
  const int bottom = std::min(freeHeight / scale, DivDown(window.bottom, scale));
  if (right <= left || bottom <= top) return std::nullopt;
  LayerPlace place;
  place.left = left;
  place.bottom = freeHeight / scale - bottom;
  place.width = right - left;
  place.height = bottom - top;
  // At scale 2, a window.left of 3 gives left 2 and offsetX -1; -5 gives 0 and -5.
  place.offsetX = window.left - left * scale;
  place.offsetY = window.top - top * scale;
  return place;
}

Rect FreeStrip(int logicalWidth, int logicalHeight, int scale) {
  scale = std::max(1, scale);
  // A negative size becomes an empty strip, for which PlaceInFreeStrip returns nullopt.
  return Rect{0, 0, std::max(0, logicalWidth) * scale, std::max(0, logicalHeight) * scale};
}

}  // namespace desktop::wayland
