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
};

Figures Measure(const Options& options);

}  // namespace bench
