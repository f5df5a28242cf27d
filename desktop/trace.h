#pragma once
// With TASKMOLE_TRACE naming a file, each menu and box the player sees is logged there, and each
// menu item chosen, one line each, so that an end-to-end test can read texts that are only
// pixels on the screen.
#include <string>
#include <string_view>

#include "desktop/platform.h"

namespace desktop {

// `kind<TAB>text`, a line break in the text written as \n, a carriage return dropped.
void Trace(std::string_view kind, std::string_view text);
bool Tracing();
// The captions of a menu's items, joined by " | "; a separator reads "-".
std::string Captions(const MenuItem& menu);
// The caption of the leaf whose command is `id`, searched through the submenus; "" if none.
std::string CaptionOf(const MenuItem& menu, int id);

}  // namespace desktop
