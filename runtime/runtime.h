#pragma once
// The form runtime's global services: events, message boxes, the end, the screen, random numbers.
#include <functional>
#include <string_view>

#include "desktop/platform.h"

namespace runtime {

// What the runtime takes from the desktop layer below it.
using desktop::MenuItem;
using desktop::WindowId;

void DoEvents();
// A modal box with the application's title, an OK button and no icon.
void MsgBox(std::string_view text);
// A pop-up menu at the mouse; aboutToOpen runs before a submenu opens. The chosen item's id,
// or 0 when the menu was dismissed.
int PopupMenu(WindowId owner, MenuItem& root,
              const std::function<void(MenuItem& submenu)>& aboutToOpen);
[[noreturn]] void End();
// Ends the program after a failure: exit status 1, and `why` on standard error.
[[noreturn]] void EndFailed(std::string_view why);

float ScreenWidthTwips();
float TwipsPerPixelX();
float TwipsPerPixelY();

// The runtime's pseudo-random source, never seeded: every run deals the same sequence.
float Rnd();
void ResetRnd();  // back to the state at program start (the explicit reset of the tests)

}  // namespace runtime
