#pragma once
// Screen geometry, waits and window helpers the game loop is built on.
#include <cstdint>
#include <optional>

#include "desktop/region.h"

namespace runtime {

// What the runtime takes from the desktop layer below it.
using desktop::Rect;

// The usable area the game goes by, in screen pixels: the system's, or nullopt (the whole
// screen) where the system does not say or its area cannot hold the game (see GameArea).
std::optional<Rect> UsableGameArea();

// The y of the bottom of the usable screen area, in twips; the screen's bottom where the system
// does not say or its area cannot hold the game. Never below the screen's bottom: some systems
// report more than the screen.
std::int32_t GetWorkAreaBottom();
std::int32_t PixelsToTwipsX(float n);
std::int32_t PixelsToTwipsY(float n);
// Lets pending events run once, then sleeps.
void WaitMs(double ms);
// Lets pending events run once, then sleeps until the tick count reaches tick: a step paced
// by it lasts what it should, whatever its own work and the events took.
void WaitUntilTick(std::uint32_t tick);
std::int32_t GetTick();
// One turn of a loop that waits for the player: pending events run, then the thread waits for
// new ones for at most kIdleWaitMs, so that waiting does not hold a processor core. A key
// press is an event where the front end reports one; the bound covers the others.
constexpr int kIdleWaitMs = 50;
void IdleTurn();

}  // namespace runtime
