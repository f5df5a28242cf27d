/*
 * Turns each strut into four rectangles along the screen's edges and lets those that overlap the
 * monitor push its sides inward. Sides only ever tighten, so the order of the struts does not
 * matter. FullStrut fills in whole-edge spans, so that both kinds of strut take the same path.
 */
#include "desktop/monitor_area.h"

#include <algorithm>

namespace desktop {

namespace {

// Strict comparisons: rectangles that merely touch do not overlap.
bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

Strut FullStrut(int left, int right, int top, int bottom, int screenWidth, int screenHeight) {
  Strut s;
  s.left = left;
  s.right = right;
  s.top = top;
  s.bottom = bottom;
  // The start fields keep their default 0, and the ends are inclusive, hence the minus one.
  s.leftEndY = s.rightEndY = screenHeight - 1;
  s.topEndX = s.bottomEndX = screenWidth - 1;
  return s;
}

Rect MonitorWorkArea(const Rect& monitor, int screenWidth, int screenHeight,
                     const std::vector<Strut>& struts) {
  Rect area = monitor;
  for (const Strut& s : struts) {
    // The added 1 turns an inclusive last pixel into a Rect's exclusive edge.
    const Rect left{0, s.leftStartY, s.left, s.leftEndY + 1};
    const Rect right{screenWidth - s.right, s.rightStartY, screenWidth, s.rightEndY + 1};
    const Rect top{s.topStartX, 0, s.topEndX + 1, s.top};
    const Rect bottom{s.bottomStartX, screenHeight - s.bottom, s.bottomEndX + 1, screenHeight};
    if (s.left > 0 && Overlap(left, monitor)) area.left = std::max(area.left, left.right);
    if (s.right > 0 && Overlap(right, monitor)) area.right = std::min(area.right, right.left);
    if (s.top > 0 && Overlap(top, monitor)) area.top = std::max(area.top, top.bottom);
    // On a screen 1080 high, a bottom band of 40 starts at 1040, which becomes the area's bottom.
    if (s.bottom > 0 && Overlap(bottom, monitor)) area.bottom = std::min(area.bottom, bottom.top);
  }
  // A band wider than the monitor leaves nothing, not a negative rectangle.
  area.right = std::max(area.right, area.left);
  area.bottom = std::max(area.bottom, area.top);
  return area;
}

}  // namespace desktop
