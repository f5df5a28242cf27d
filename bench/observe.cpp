/*
 * Turns the raw log of X window events into figures. Observer picks out a window's events by
 * title, from an index its Mark gave; StepPeriods and CountMoles read neighbouring events as
 * steps, and PassFigures stores the results. CpuMeter works apart from these: two samples make one
 * share. A quantile or share that can't be had is left out of the figures, not set to zero.
 */
#include "bench/observe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench/proc_stats.h"

namespace bench {

namespace {

bool SamePlace(const WindowEvent& a, const WindowEvent& b) {
  return a.kind == b.kind && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double Ms(std::int64_t ns) {
  return static_cast<double>(ns) / static_cast<double>(kMs);
}

void Say(const std::string& text) {
  std::fprintf(stderr, "bench: %s\n", text.c_str());
}

const std::string& Observer::Title(XWindow w) {
  auto it = titles_.find(w);
  if (it != titles_.end() && !it->second.empty()) return it->second;
  // An empty title is asked for again at the next call, as a window may get its name after its
  // first events. The reference stays good when other windows are added, since std::map doesn't
  // move its elements.
  return titles_[w] = x_.Title(w);
}

std::vector<WindowEvent> Observer::Of(const std::string& title, std::size_t from,
                                      std::optional<WindowEvent::Kind> kind) {
  std::vector<WindowEvent> out;
  for (const WindowEvent& e : log_.Since(from)) {
    if ((kind && e.kind != *kind) || Title(e.window) != title) continue;
    // Left in, a repeated report would stand between two real steps as a move of 0 pixels, and
    // StepPeriods would lose the periods around it.
    if (!out.empty() && e.kind == WindowEvent::Configure && SamePlace(out.back(), e)) continue;
    out.push_back(e);
  }
  return out;
}

std::optional<WindowEvent> Observer::WaitFor(const std::string& title, std::size_t from,
                                             WindowEvent::Kind kind, int maxMs) {
  const std::int64_t until = NowNs() + maxMs * kMs;
  // The log is read before the clock, so an event already there is found even when maxMs is 0.
  do {
    const auto events = Of(title, from, kind);
    if (!events.empty()) return events.front();
    log_.WaitBeyond(log_.Size(), 5);
  } while (NowNs() < until);
  return std::nullopt;
}

std::vector<double> StepPeriods(const std::vector<WindowEvent>& moves, int dy,
                                std::optional<int> width) {
  std::vector<double> out;
  for (std::size_t i = 2; i < moves.size(); ++i) {
    const WindowEvent &a = moves[i - 2], &b = moves[i - 1], &c = moves[i];
    // With dy -1, y 50, 49, 48 at 0, 20 and 41 ms gives one period, 21 ms: the step to 49 only
    // shows that the run had begun.
    const bool steps = a.x == b.x && b.x == c.x && b.y - a.y == dy && c.y - b.y == dy;
    if (steps && (!width || (b.width == *width && c.width == *width)))
      out.push_back(Ms(c.ns - b.ns));
  }
  return out;
}

int CountMoles(const std::vector<WindowEvent>& moves) {
  int moles = 0;
  for (std::size_t i = 1; i < moves.size(); ++i) {
    const WindowEvent &a = moves[i - 1], &b = moves[i];
    const bool up = a.x == b.x && b.y - a.y == -1;
    // y 50, 49, 48, 49, 50, 49 counts two moles: the step to 48 continues a rise, while the last
    // step follows a move down.
    const bool startsHere = i < 2 || moves[i - 2].x != a.x || moves[i - 2].y <= a.y;
    if (up && startsHere) ++moles;
  }
  return moles;
}

void PassFigures(const std::vector<WindowEvent>& moves, Figures& f) {
  const auto passes = StepPeriods(moves, -1);
  f["pass_moles"] = CountMoles(moves);
  f["pass_count"] = static_cast<double>(passes.size());
  if (auto m = Quantile(passes, 0.5)) f["pass_median_ms"] = *m;
  if (auto m = Quantile(passes, 0.99)) f["pass_p99_ms"] = *m;
  if (auto m = Quantile(passes, 1.0)) f["pass_max_ms"] = *m;
}

CpuSample CpuMeter::Sample() const {
  return CpuSample{CpuSeconds(game_), server_ ? CpuSeconds(*server_) : std::nullopt, NowNs()};
}

void CpuMeter::Share(const CpuSample& a, const CpuSample& b, Figures& f, const std::string& name) {
  // b must be the later sample. Half a second of processor time used within 10 s gives 5 percent.
  const double seconds = Ms(b.ns - a.ns) / 1000.0;
  if (a.game && b.game) f[name] = 100.0 * (*b.game - *a.game) / seconds;
  if (a.server && b.server) f["wineserver_" + name] = 100.0 * (*b.server - *a.server) / seconds;
}

void DumpEvents(Observer& seen, EventLog& log, std::int64_t origin) {
  const char* dump = std::getenv("TASKMOLE_BENCH_EVENTS");
  if (dump == nullptr) return;
  FILE* out = std::fopen(dump, "w");
  if (out == nullptr) return;
  for (const WindowEvent& e : log.Since(0))
    std::fprintf(out, "%.3f %d %lx %s %d %d %d %d %.3f\n", Ms(e.ns - origin), e.kind, e.window,
                 seen.Title(e.window).c_str(), e.x, e.y, e.width, e.height, Ms(e.ns % (20 * kMs)));
  std::fclose(out);
}

}  // namespace bench
