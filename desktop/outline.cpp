/*
 * GameArea decides whether a usable area counts at all; OutlineWithin then cuts a window's region
 * to it. In both, nullopt means no limit.
 */
#include "desktop/outline.h"

#include <algorithm>

namespace desktop {

std::optional<Rect> GameArea(const std::optional<Rect>& usableArea, int screenWidth,
                             int screenHeight) {
  if (!usableArea) return std::nullopt;
  // On a screen 1920 wide the bar covers 793 to 1127, and the area must contain that whole span.
  const int barLeft = (screenWidth - kDigitBarWidthPx) / 2;
  if (usableArea->left > barLeft || usableArea->right < barLeft + kDigitBarWidthPx)
    return std::nullopt;
  const int top = std::max(usableArea->top, 0);
  const int bottom = std::min(usableArea->bottom, screenHeight);
  if (bottom - top < kStartMoleHeightPx) return std::nullopt;
  return usableArea;
}

std::optional<Region> OutlineWithin(const std::optional<Region>& region, int width, int height,
                                    const std::optional<Rect>& usableArea,
                                    std::initializer_list<Rect> places) {
  if (!usableArea) return region;
  std::optional<Region> cut;
  for (const Rect& place : places) {
    // The area in window pixels: a bottom line at 1040 and a window at top 1020 give 20, so row 20
    // and those below are cut.
    const Rect area{usableArea->left - place.left, usableArea->top - place.top,
                    usableArea->right - place.left, usableArea->bottom - place.top};
    const bool inside =
        area.left <= 0 && area.top <= 0 && area.right >= width && area.bottom >= height;
    if (inside) continue;
    // Each cut starts from the last, so only what is inside at every place remains.
    cut =
        cut.value_or(region.value_or(Region::FromRect(Rect{0, 0, width, height}))).Intersect(area);
  }
  return cut ? cut : region;
}

}  // namespace desktop
