#pragma once
// With TASKMOLE_PASS_TRACE naming a file, the main loop logs there each pass of its loop, so
// that the benchmark can time the passes from inside beside what the X server saw:
//   tick began_us done_us
// the tick the pass began at, and the monotonic microseconds (the system's steady clock) at
// which it began and at which its work was done and its wait began. Lines go out a second's
// worth at a time, so that tracing adds no write to most passes.
#include <cstdint>

namespace desktop {

void PassBegins();
void PassDone(std::uint32_t tick);

}  // namespace desktop
