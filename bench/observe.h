#pragma once
// What the measuring runs of the game and of its floor share: the X server's window reports told
// apart by title, the pass periods and moles read from a window's moves, processor shares.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "tests/e2e/window_events.h"
#include "tests/e2e/x_client.h"

namespace bench {

using e2e::NowNs;
using e2e::WindowEvent;
using e2e::XWindow;
using EventLog = e2e::WindowEvents;

constexpr std::int64_t kMs = 1000000;  // nanoseconds

void SleepMs(int ms);
double Ms(std::int64_t ns);
void Say(const std::string& text);

class Observer {
 public:
  Observer(EventLog& log, e2e::XClient& x) : log_(log), x_(x) {}

  const std::string& Title(XWindow w);
  // A window's events of one kind, or all; a move to where the window already was (Wine
  // sends some twice) is left out.
  std::vector<WindowEvent> Of(const std::string& title, std::size_t from,
                              std::optional<WindowEvent::Kind> kind = std::nullopt);
  // Waits for the first event of this kind of a window with this title after event `from`.
  std::optional<WindowEvent> WaitFor(const std::string& title, std::size_t from,
                                     WindowEvent::Kind kind, int maxMs);
  std::size_t Mark() const { return log_.Size(); }

 private:
  EventLog& log_;
  e2e::XClient& x_;
  std::map<XWindow, std::string> titles_;
};

// The times between moves of one pixel in direction dy (1 down, -1 up) at an unchanged x, where
// the move before was one such too: the first step of a run may follow a pass that moved
// nothing.
std::vector<double> StepPeriods(const std::vector<WindowEvent>& moves, int dy,
                                std::optional<int> width = std::nullopt);
// Moles that came up: each time the rising window moves one pixel up after having been at
// the bottom line or somewhere else.
int CountMoles(const std::vector<WindowEvent>& moves);
// The median, 99th percentile and longest of the rising steps, as pass_* figures.
void PassFigures(const std::vector<WindowEvent>& moves, Figures& f);

struct CpuSample {
  std::optional<double> game, server;
  std::int64_t ns = 0;
};

class CpuMeter {
 public:
  CpuMeter(pid_t game, std::optional<pid_t> server) : game_(game), server_(server) {}
  CpuSample Sample() const;
  // Shares of one core, in percent, between two samples.
  static void Share(const CpuSample& a, const CpuSample& b, Figures& f, const std::string& name);

 private:
  pid_t game_;
  std::optional<pid_t> server_;
};

// Writes every window event seen to the file TASKMOLE_BENCH_EVENTS names, if it does.
void DumpEvents(Observer& seen, EventLog& log, std::int64_t origin);

}  // namespace bench
