// Measures a build of the game from outside, on the X server in DISPLAY, or prints the table
// of two builds' figures:
//   taskmole_bench measure FIGURES      (TASKMOLE_EXE, TASKMOLE_LAUNCHER as the e2e tests take)
//   taskmole_bench floor FIGURES        (TASKMOLE_EXE names the floor program)
//   taskmole_bench flood FIGURES        (the game again under a flood of keys; added to FIGURES)
//   taskmole_bench wayland FIGURES      (TASKMOLE_EXE on the Wayland display, no X: the native
//                                        build or the Wayland floor)
//   taskmole_bench table LINUX_FLOOR LINUX WINE_FLOOR WINE [WAYLAND_FLOOR WAYLAND]
// With TASKMOLE_BENCH_EVENTS naming a file, a measuring run also writes there every window
// event it saw: ms since the start, kind (0 map, 1 unmap, 2 move), window, title, x y w h, and
// the ms within a 20 ms period, to look at what a figure hides.
#include <sched.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/figures.h"
#include "bench/flood.h"
#include "bench/measure.h"
#include "bench/table.h"
#include "bench/wayland_measure.h"

namespace {

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  in >> load;
  return load;
}

// The processors this process may run on, as nproc counts them.
int Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

int Usage() {
  std::cerr << "usage: taskmole_bench measure FIGURES | floor FIGURES | flood FIGURES | wayland "
               "FIGURES | table LINUX_FLOOR LINUX WINE_FLOOR WINE [WAYLAND_FLOOR WAYLAND]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool floor = argc == 3 && std::strcmp(argv[1], "floor") == 0;
  const bool wayland = argc == 3 && std::strcmp(argv[1], "wayland") == 0;
  if (floor || wayland || (argc == 3 && std::strcmp(argv[1], "measure") == 0)) {
    bench::Options options;
    const char* launcher = std::getenv("TASKMOLE_LAUNCHER");
    const char* prefix = std::getenv("WINEPREFIX");
    if (launcher != nullptr && *launcher != '\0' && prefix != nullptr) options.winePrefix = prefix;
    try {
      const double load = LoadAverage();
      bench::Figures figures = wayland ? bench::MeasureOnWayland(options)
                               : floor ? bench::MeasureFloor(options)
                                       : bench::Measure(options);
      figures["load1"] = load;
      bench::WriteFigures(figures, argv[2]);
    } catch (const std::exception& e) {
      std::cerr << "taskmole_bench: " << e.what() << '\n';
      return 1;
    }
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "flood") == 0) {
    try {
      bench::Figures figures = bench::ReadFigures(argv[2]);
      figures["flood_load1"] = LoadAverage();
      for (const auto& [name, value] : bench::MeasureFlood())
        figures[name] = value;
      bench::WriteFigures(figures, argv[2]);
    } catch (const std::exception& e) {
      std::cerr << "taskmole_bench: " << e.what() << '\n';
      return 1;
    }
    return 0;
  }
  if ((argc == 6 || argc == 8) && std::strcmp(argv[1], "table") == 0) {
    bench::Runs runs;
    runs.linuxFloor = bench::ReadFigures(argv[2]);
    runs.linux = bench::ReadFigures(argv[3]);
    runs.wineFloor = bench::ReadFigures(argv[4]);
    runs.wine = bench::ReadFigures(argv[5]);
    if (argc == 8) {
      runs.waylandFloor = bench::ReadFigures(argv[6]);
      runs.wayland = bench::ReadFigures(argv[7]);
    }
    bench::PrintTables(std::cout, runs, Cores());
    return 0;
  }
  return Usage();
}
