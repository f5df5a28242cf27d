#pragma once
// The two builds' figures side by side with their goals, as one markdown table.
#include <iosfwd>

#include "bench/figures.h"

namespace bench {

void PrintTable(std::ostream& out, const Figures& linux, const Figures& wine, int cores);

}  // namespace bench
