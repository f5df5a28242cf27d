/*
 * Gives the game loop its screen measures in twips and its waits. The three waits call DoEvents
 * before they block, so event handlers can run inside them.
 */
#include "runtime/services.h"

#include <algorithm>

#include "desktop/outline.h"
#include "desktop/platform.h"
#include "runtime/runtime.h"
#include "runtime/twips.h"

namespace runtime {

using desktop::GameArea;
using desktop::Platform;
using desktop::Sys;

std::optional<Rect> UsableGameArea() {
  Platform& sys = Sys();
  return GameArea(sys.UsableArea(), sys.Screen().widthPx, sys.Screen().heightPx);
}

std::int32_t GetWorkAreaBottom() {
  const int screenBottom = Sys().Screen().heightPx;
  const std::optional<Rect> area = UsableGameArea();
  // On a 1080-pixel-high screen an area bottom of 1100 counts as 1080, or 16200 twips at 15 per
  // pixel.
  const std::int32_t usable = area ? std::min(area->bottom, screenBottom) : screenBottom;
  return RoundHalfEven(static_cast<double>(usable) * static_cast<double>(TwipsPerPixelY()));
}

std::int32_t PixelsToTwipsX(float n) {
  const float twips = n * TwipsPerPixelX();
  return RoundHalfEven(static_cast<double>(twips));
}

std::int32_t PixelsToTwipsY(float n) {
  const float twips = n * TwipsPerPixelY();
  return RoundHalfEven(static_cast<double>(twips));
}

void WaitMs(double ms) {
  DoEvents();
  // Time spent on events adds to the sleep. Halves go to even, so 2.5 sleeps 2; negative values
  // and NaN become 0.
  Sys().Sleep(std::max(0, RoundHalfEven(ms)));
}

void WaitUntilTick(std::uint32_t tick) {
  DoEvents();
  Sys().SleepUntil(tick);
}

std::int32_t GetTick() {
  return static_cast<std::int32_t>(Sys().Tick());
}

void IdleTurn() {
  DoEvents();
  Sys().WaitForEvents(kIdleWaitMs);
}

}  // namespace runtime
