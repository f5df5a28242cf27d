#pragma once
// The form runtime's global services: events, message boxes, the end, the screen, random numbers.
#include <string_view>

namespace desktop {

// The application's title, which message boxes carry.
constexpr std::string_view kAppTitle = "taskmole";

void DoEvents();
// A modal box with the application's title, an OK button and no icon.
void MsgBox(std::string_view text);
[[noreturn]] void End();

float ScreenWidthTwips();
float TwipsPerPixelX();
float TwipsPerPixelY();

// The runtime's pseudo-random source, never seeded: every run deals the same sequence.
float Rnd();
void ResetRnd();  // back to the state at program start (the explicit reset of the tests)

}  // namespace desktop
