#pragma once
// The outline a top-level window may show: its region cut to the usable area of the screen.
// On Windows the taskbar covers what lies below the bottom line; where a panel does not, or the
// window stacks above it, the cut keeps a rising mole hidden all the same.
#include <initializer_list>
#include <optional>

#include "desktop/game_sizes.h"
#include "desktop/region.h"

namespace desktop {

// The usable area the game goes by: nullopt, the whole screen, where the area cannot hold the
// game, since the windows would then be placed, or cut, out of sight: where it leaves out any
// column of the digit bar, which stands centred on the screen's width (narrower than the bar, or
// as wide but off to a side), or is less high than the start mole where it overlaps the screen's
// height (empty, a few pixels, above or below the screen). The start mole stands on the bottom
// line at the prompt, the digit bar is the widest window on it (desktop/game_sizes.h).
std::optional<Rect> GameArea(const std::optional<Rect>& usableArea, int screenWidth,
                             int screenHeight);

// `region` is in window pixels (nullopt: the whole window); `places` are where the window is,
// in screen pixels: its old and new place while it moves, so that neither shows a row below
// the line. The region comes back untouched when every place lies inside the usable area.
std::optional<Region> OutlineWithin(const std::optional<Region>& region, int width, int height,
                                    const std::optional<Rect>& usableArea,
                                    std::initializer_list<Rect> places);

}  // namespace desktop
