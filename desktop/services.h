#pragma once
// Screen geometry, waits and window helpers the game loop is built on.
#include <cstdint>
#include <string_view>

namespace desktop {

// The height of the start mole, the game's tallest window, in pixels.
constexpr int kStartMoleHeightPx = 29;

// The y of the bottom of the usable screen area, in twips. A usable area that cannot hold the
// game is ignored and the screen's bottom taken instead: one that ends above the start mole's
// height (empty, a few pixels high, above the screen) would put every window out of sight, and
// one below the screen's bottom (metrics that some systems add up to more than the screen)
// would hide the moles under its edge.
std::int32_t GetWorkAreaBottom();
std::int32_t PixelsToTwipsX(float n);
std::int32_t PixelsToTwipsY(float n);
// Lets pending events run once, then sleeps.
void WaitMs(double ms);
// Lets pending events run once, then sleeps until the tick count reaches tick: a step paced
// by it lasts what it should, whatever its own work and the events took.
void WaitUntilTick(std::uint32_t tick);
std::int32_t GetTick();
// Unloads every loaded form whose name differs from name; "" unloads them all.
void UnloadFormsExcept(std::string_view name);
// One turn of a loop that waits for the player: pending events run, then the thread waits for
// new ones for at most kIdleWaitMs, so that waiting does not hold a processor core. A key
// press is an event where the front end reports one; the bound covers the others.
constexpr int kIdleWaitMs = 50;
void IdleTurn();

}  // namespace desktop
