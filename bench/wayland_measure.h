#pragma once
// Plays a build on the Wayland display in WAYLAND_DISPLAY (a compositor without XWayland) and
// measures it from outside where Wayland lets a program be seen: the processor time and memory
// the kernel counts for it, its passes as its own TASKMOLE_PASS_TRACE times them, and, where it
// says so on standard output ("shown MICROSECONDS"), its first frame; Return typed through the
// compositor's virtual keyboard (wtype).
#include "bench/figures.h"
#include "bench/measure.h"

namespace bench {

// TASKMOLE_EXE names the program: the native build (the `taskmole` command, unforced) or the
// Wayland floor.
Figures MeasureOnWayland(const Options& options);

}  // namespace bench
