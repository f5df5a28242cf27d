#pragma once
// The passes timed from inside the game (its TASKMOLE_PASS_TRACE lines) beside the moves the X
// server reported: how regular the program's own passes are, how long their work takes, how late
// they wake, and how long after a pass begins the server reports its move.
#include <cstdint>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "tests/e2e/window_events.h"

namespace bench {

struct Pass {
  std::uint32_t tick = 0;                // the tick it began at, in the program's milliseconds
  std::int64_t beganUs = 0, doneUs = 0;  // the program's steady clock
};

std::vector<Pass> ReadPasses(const std::string& path);

// `clockOffsetNs` turns the program's clock into the bench's (CLOCK_MONOTONIC): 0 on Linux.
// Adds inside_period_*, work_p99_ms, wake_late_*, lag_* figures.
void InsideFigures(const std::vector<Pass>& passes, const std::vector<e2e::WindowEvent>& moves,
                   std::int64_t clockOffsetNs, Figures& f);

// CLOCK_MONOTONIC minus CLOCK_MONOTONIC_RAW, which Wine's performance counter follows.
std::int64_t RawClockOffsetNs();

}  // namespace bench
