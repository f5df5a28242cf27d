#pragma once
// A flood of key events under a round: the memory the game keeps and the round's pace, beside
// a round left alone, in one run of the game.
#include "bench/figures.h"

namespace bench {

// Taps of a key the game does not poll, sent through XTEST at this many events a second (a
// press or a release each) all through the flooded round.
constexpr int kFloodEventsPerSecond = 100000;

// The game (TASKMOLE_EXE, or the Linux build): flood_* figures.
Figures MeasureFlood();

}  // namespace bench
