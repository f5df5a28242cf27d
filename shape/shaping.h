#pragma once
// Giving a window its outline and its picture from a shape id.
#include <optional>

#include "desktop/region.h"
#include "runtime/form.h"

namespace shape {

// Shape flags of RGN_ApplyShape.
constexpr int kSizeToPicture = 1;
constexpr int kSetRegion = 2;
constexpr int kPaintPicture = 4;

void RGN_ShowShape(int id, runtime::Window& window, bool paint);
void RGN_ApplyShape(int id, runtime::Window& window, int flags, double x, double y, bool unite);
void RGN_SizeToPicture(int id, runtime::Window& window);
void RGN_SetWindowRegion(int id, runtime::Window& window, double x, double y, bool unite);
void RGN_PaintPicture(int id, runtime::Window& window, double x, double y);
// The shape at an offset in twips. A record that gives no region shows its message and ends
// the program, so this always returns a region.
desktop::Region RGN_CreateRegion(int id, double x, double y);

// Gives the window a region, or ends the program with the message of a refused region.
void HandRegionToWindow(runtime::Window& window, std::optional<desktop::Region> region);

}  // namespace shape
