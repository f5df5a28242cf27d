// The floor measured as the game is: start-up to its window's map, its prompt, then its rise
// and fall, on the same server and by the same reports.
#include <X11/keysym.h>

#include <stdexcept>

#include "bench/measure.h"
#include "bench/observe.h"
#include "bench/proc_stats.h"
#include "tests/e2e/game_process.h"

namespace bench {

Figures MeasureFloor(const Options& options) {
  Figures f;
  EventLog log;
  e2e::XClient x;
  Observer seen(log, x);
  e2e::GameProcess floor;

  const std::int64_t exec = NowNs();
  floor.Start();
  const auto mapped = seen.WaitFor("floor", 0, WindowEvent::Map, 60000);
  if (!mapped) throw std::runtime_error("the floor's window never showed");
  f["startup_ms"] = Ms(mapped->ns - exec);
  std::optional<pid_t> pid;
  for (int i = 0; i < 500 && !pid; ++i, SleepMs(10))
    pid = FindProcessIn(floor.Folder());
  if (!pid) throw std::runtime_error("the floor's process was not found");
  std::optional<pid_t> server;
  if (!options.winePrefix.empty()) server = FindWineServer(options.winePrefix);
  const CpuMeter cpu(*pid, server);
  Say("floor at its prompt; process " + std::to_string(*pid));

  SleepMs(2000);
  const CpuSample promptFrom = cpu.Sample();
  SleepMs(options.cpuSeconds * 1000);
  CpuMeter::Share(promptFrom, cpu.Sample(), f, "cpu_prompt");

  // Return, pressed again until the window starts to move (under Wine the focus may follow
  // late).
  const std::size_t enter = seen.Mark();
  std::optional<WindowEvent> moved;
  for (int tries = 0; tries < 20 && !moved; ++tries) {
    x.Tap(XK_Return, 30);
    moved = seen.WaitFor("floor", enter, WindowEvent::Configure, 1000);
  }
  if (!moved) throw std::runtime_error("the floor never began to rise");
  Say("floor rising");

  SleepMs(500);
  const CpuSample roundFrom = cpu.Sample();
  SleepMs(options.cpuSeconds * 1000);
  CpuMeter::Share(roundFrom, cpu.Sample(), f, "cpu_round");
  SleepMs((options.floorSeconds - options.cpuSeconds) * 1000);

  PassFigures(seen.Of("floor", enter, WindowEvent::Configure), f);
  if (auto kb = PeakRssKb(*pid)) f["rss_mb"] = static_cast<double>(*kb) / 1024.0;
  if (auto kb = PssKb(*pid)) f["pss_mb"] = static_cast<double>(*kb) / 1024.0;
  DumpEvents(seen, log, exec);
  return f;
}

}  // namespace bench
