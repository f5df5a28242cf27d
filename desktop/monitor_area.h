#pragma once
// The part of one monitor that panels leave free, from the bands they reserve along the edges
// of the whole X screen (_NET_WM_STRUT_PARTIAL). A window manager announces one work area for
// the whole desktop, which is wrong for every monitor but the one the panel stands on.
#include <vector>

#include "desktop/region.h"

namespace desktop {

// Thicknesses from each edge of the screen, and the span along that edge each one covers
// (first to last pixel, both included), as _NET_WM_STRUT_PARTIAL orders them.
struct Strut {
  int left = 0, right = 0, top = 0, bottom = 0;
  int leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
  int topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
};

// A _NET_WM_STRUT of four values: each band spans its whole edge.
Strut FullStrut(int left, int right, int top, int bottom, int screenWidth, int screenHeight);

// The monitor less every band that overlaps it; a band that lies on another monitor leaves it
// alone. Coordinates are the screen's.
Rect MonitorWorkArea(const Rect& monitor, int screenWidth, int screenHeight,
                     const std::vector<Strut>& struts);

}  // namespace desktop
