#pragma once
// Plays one build on the X server in DISPLAY, as a player would, and measures it from outside:
// the moves of its windows as the server reports them, the processor time and memory the
// kernel counts for it, and what the screen shows after a key.
#include <string>

#include "bench/figures.h"

namespace bench {

struct Options {
  std::string winePrefix;  // under Wine, the prefix: its server's time is counted apart
  int cpuSeconds = 10;     // each processor-time window
  int floorSeconds = 30;   // the floor's round: about as many rising steps as the game's
};

// The game (TASKMOLE_EXE, or the Linux build): start-up, prompt, a round with a few hits.
Figures Measure(const Options& options);
// The floor program TASKMOLE_EXE names: the same figures where it does the same work.
Figures MeasureFloor(const Options& options);

}  // namespace bench
