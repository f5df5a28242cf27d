#pragma once
// Each build's figures beside its floor's, with how the game compares and the goal, as one
// markdown table a build.
#include <iosfwd>

#include "bench/figures.h"

namespace bench {

struct Runs {
  Figures linuxFloor, linux, wineFloor, wine, waylandFloor, wayland;
};

void PrintTables(std::ostream& out, const Runs& runs, int cores);

}  // namespace bench
