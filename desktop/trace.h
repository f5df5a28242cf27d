#pragma once
// With TASKMOLE_TRACE naming a file, the program logs there, one line each, what an end-to-end
// test cannot read off the screen: the runtime each menu, submenu and message box the player
// sees (their texts are only pixels there) and each menu item chosen, the game a save that was
// refused, the Linux front end each raw key event it took, the Windows front end its count of
// GDI objects; each program the scale it draws the game at.
#include <string>
#include <string_view>

#include "desktop/platform.h"

namespace desktop {

// `kind<TAB>text`, a line break in the text written as \n, a carriage return dropped.
void Trace(std::string_view kind, std::string_view text);
bool Tracing();
// The captions of a menu's items, joined by " | "; a separator shows the caption the menu gave
// it (the game's read "-").
std::string Captions(const MenuItem& menu);
// The caption of the leaf whose command is `id`, searched through the submenus; "" if none.
std::string CaptionOf(const MenuItem& menu, int id);

}  // namespace desktop
