#pragma once
// Where a layer surface of the game goes. A Wayland client knows no absolute positions: it
// anchors a surface to the bottom and left edges of the strip the panels leave free and sets
// margins from them. The runtime's windows are in device pixels with the free strip's top-left
// at (0, 0); the compositor's margins and sizes are in its logical pixels, `scale` device pixels
// each.
#include <optional>

#include "desktop/region.h"

namespace desktop::wayland {

struct LayerPlace {
  int left = 0;    // margin from the free strip's left edge, logical pixels
  int bottom = 0;  // margin from its bottom edge, logical pixels
  int width = 0;   // the surface's size, logical pixels
  int height = 0;
  // Where the window's own top-left lies from the surface's, device pixels (zero or less): the
  // part of a window outside the free strip shows nothing, so the surface holds only the rest.
  int offsetX = 0;
  int offsetY = 0;
};

// nullopt: nothing of the window lies in the free strip (freeWidth x freeHeight device pixels).
// Edges that are not whole logical pixels go inward, so that nothing shows past the strip.
std::optional<LayerPlace> PlaceInFreeStrip(const Rect& window, int freeWidth, int freeHeight,
                                           int scale);

// The free strip in device pixels from the logical size a surface anchored to all four edges
// was given, as the runtime reads it.
Rect FreeStrip(int logicalWidth, int logicalHeight, int scale);

}  // namespace desktop::wayland
