#pragma once
// The speech balloon: a white, black-outlined strip with a tail, beside an anchor point.
#include <string_view>

#include "runtime/form.h"

namespace shape {

// The name under which the balloon's outline layer is added to the window's controls.
constexpr std::string_view kTalkOutlineLayer = "MakeRGNTalkWindowWaku";

// side 0: tail at the lower left, balloon to the right of x; side 1: tail at the lower right,
// balloon to the left of x. y is the balloon's bottom edge. All in twips, screen coordinates.
void MakeRGNTalkWindow(runtime::Form& window, std::string_view text, double x, double y, int side);

}  // namespace shape
