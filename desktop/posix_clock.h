#pragma once
// The clock both POSIX front ends give the game: a millisecond tick on the monotonic clock,
// sleeps on the same clock, and the local time.
#include <cstdint>

#include "desktop/platform.h"

namespace desktop {

void PosixSleep(int ms);
// Wakes as the tick begins, not up to a millisecond after it.
void PosixSleepUntil(std::uint32_t tick);
std::uint32_t PosixTick();  // wraps at 2^32, as the system tick does
LocalTime PosixNow();

}  // namespace desktop
