#include "bench/measure.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>

#include "bench/proc_stats.h"
#include "tests/e2e/game_process.h"
#include "tests/e2e/window_events.h"
#include "tests/e2e/x_client.h"

namespace bench {

namespace {

using e2e::NowNs;
using e2e::Rect;
using e2e::WindowEvent;
using e2e::XWindow;
using EventLog = e2e::WindowEvents;

constexpr int kMoleWidth = 30;
constexpr int kFirstMoleX = 353, kMoleSpacing = 35;
constexpr int kHits = 5;  // moles hit for the key-to-hit figure
// After a mole comes up (under Wine the focus follows late), and a few ms more each hit: the
// passes run like clockwork, and keys sent at one moment of a pass would all wait alike.
constexpr int kReactionMs = 200, kReactionStepMs = 4;
constexpr std::int64_t kMs = 1000000;  // nanoseconds

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double Ms(std::int64_t ns) {
  return static_cast<double>(ns) / static_cast<double>(kMs);
}

void Say(const std::string& text) {
  std::fprintf(stderr, "bench: %s\n", text.c_str());
}

bool SamePlace(const WindowEvent& a, const WindowEvent& b) {
  return a.kind == b.kind && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The X server's reports, told apart by the titles of the windows they are about.
class Observer {
 public:
  Observer(EventLog& log, e2e::XClient& x) : log_(log), x_(x) {}

  const std::string& Title(XWindow w) {
    auto it = titles_.find(w);
    if (it != titles_.end() && !it->second.empty()) return it->second;
    return titles_[w] = x_.Title(w);
  }

  // A window's events of one kind, or all; a move to where the window already was (Wine
  // sends some twice) is left out.
  std::vector<WindowEvent> Of(const std::string& title, std::size_t from,
                              std::optional<WindowEvent::Kind> kind = std::nullopt) {
    std::vector<WindowEvent> out;
    for (const WindowEvent& e : log_.Since(from)) {
      if ((kind && e.kind != *kind) || Title(e.window) != title) continue;
      if (!out.empty() && e.kind == WindowEvent::Configure && SamePlace(out.back(), e)) continue;
      out.push_back(e);
    }
    return out;
  }

  // Waits for the first map of a window with this title after event `from`.
  std::optional<WindowEvent> WaitForMap(const std::string& title, std::size_t from, int maxMs) {
    const std::int64_t until = NowNs() + maxMs * kMs;
    do {
      const auto maps = Of(title, from, WindowEvent::Map);
      if (!maps.empty()) return maps.front();
      SleepMs(5);
    } while (NowNs() < until);
    return std::nullopt;
  }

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
                                std::optional<int> width = std::nullopt) {
  std::vector<double> out;
  for (std::size_t i = 2; i < moves.size(); ++i) {
    const WindowEvent &a = moves[i - 2], &b = moves[i - 1], &c = moves[i];
    const bool steps = a.x == b.x && b.x == c.x && b.y - a.y == dy && c.y - b.y == dy;
    if (steps && (!width || (b.width == *width && c.width == *width)))
      out.push_back(Ms(c.ns - b.ns));
  }
  return out;
}

// Moles that came up: each time the rising window moves one pixel up after having been at
// the bottom line or somewhere else.
int CountMoles(const std::vector<WindowEvent>& moves) {
  int moles = 0;
  for (std::size_t i = 1; i < moves.size(); ++i) {
    const WindowEvent &a = moves[i - 1], &b = moves[i];
    const bool up = a.x == b.x && b.y - a.y == -1;
    const bool startsHere = i < 2 || moves[i - 2].x != a.x || moves[i - 2].y <= a.y;
    if (up && startsHere) ++moles;
  }
  return moles;
}

struct CpuSample {
  std::optional<double> game, server;
  std::int64_t ns = 0;
};

class CpuMeter {
 public:
  CpuMeter(pid_t game, std::optional<pid_t> server) : game_(game), server_(server) {}
  CpuSample Sample() const {
    return CpuSample{CpuSeconds(game_), server_ ? CpuSeconds(*server_) : std::nullopt, NowNs()};
  }
  // Shares of one core, in percent, between two samples.
  static void Share(const CpuSample& a, const CpuSample& b, Figures& f, const std::string& name) {
    const double seconds = Ms(b.ns - a.ns) / 1000.0;
    if (a.game && b.game) f[name] = 100.0 * (*b.game - *a.game) / seconds;
    if (a.server && b.server) f["wineserver_" + name] = 100.0 * (*b.server - *a.server) / seconds;
  }

 private:
  pid_t game_;
  std::optional<pid_t> server_;
};

struct Hit {
  std::int64_t sent = 0, shown = 0;  // the key went, the plate changed
};

// Sends the digit of the rising mole and waits for the plate to show the hit.
std::optional<Hit> TimeHit(e2e::XClient& x, const Rect& plate, int position) {
  const QImage before = x.Grab(plate);
  const unsigned long key = XK_0 + static_cast<unsigned long>(position);
  x.KeyDown(key);
  Hit hit{NowNs(), 0};
  bool released = false;
  while (NowNs() - hit.sent < 1000 * kMs) {
    if (!released && NowNs() - hit.sent >= 30 * kMs) {
      x.KeyUp(key);
      released = true;
    }
    if (hit.shown == 0 && x.Grab(plate) != before) hit.shown = NowNs();
    if (hit.shown != 0 && released) break;
  }
  if (!released) x.KeyUp(key);
  if (hit.shown == 0) return std::nullopt;
  return hit;
}

// The passes that began between the key and the plate's change: each moves the rising mole
// one pixel up before it reads the keys.
int PassesBetween(const std::vector<WindowEvent>& moves, const Hit& hit) {
  int passes = 0;
  for (std::size_t i = 1; i < moves.size(); ++i) {
    const bool up = moves[i].x == moves[i - 1].x && moves[i].y == moves[i - 1].y - 1;
    if (up && moves[i].ns > hit.sent && moves[i].ns <= hit.shown) ++passes;
  }
  return passes;
}

}  // namespace

Figures Measure(const Options& options) {
  Figures f;
  EventLog log;
  e2e::XClient x;
  Observer seen(log, x);
  e2e::GameProcess game;

  // Start-up: from exec to the mole's window on the screen.
  const std::int64_t exec = NowNs();
  game.Start();
  const auto mapped = seen.WaitForMap("frmMain", 0, 60000);
  if (!mapped) throw std::runtime_error("the mole's window never showed");
  f["startup_ms"] = Ms(mapped->ns - exec);
  std::optional<pid_t> pid;
  for (int i = 0; i < 500 && !pid; ++i, SleepMs(10))
    pid = FindProcessIn(game.Folder());
  if (!pid) throw std::runtime_error("the game's process was not found");
  std::optional<pid_t> server;
  if (!options.winePrefix.empty()) server = FindWineServer(options.winePrefix);
  const CpuMeter cpu(*pid, server);
  Say("at the prompt; process " + std::to_string(*pid));

  // The prompt, once the start is over.
  SleepMs(2000);
  const CpuSample promptFrom = cpu.Sample();
  SleepMs(options.cpuSeconds * 1000);
  CpuMeter::Share(promptFrom, cpu.Sample(), f, "cpu_prompt");

  // Enter: the start mole slides away, then the plate comes.
  const std::size_t enter = seen.Mark();
  x.Tap(XK_Return, 30);
  const auto plateMapped = seen.WaitForMap("frmSCO", enter, 10000);
  if (!plateMapped) throw std::runtime_error("no round began");
  const auto slide = StepPeriods(seen.Of("frmMain", enter, WindowEvent::Configure), 1, kMoleWidth);
  f["slide_steps"] = static_cast<double>(slide.size());
  if (auto m = Quantile(slide, 0.5)) f["slide_median_ms"] = *m;
  Say("round started");

  // A round left alone for a while, then a few moles hit.
  SleepMs(500);
  const CpuSample roundFrom = cpu.Sample();
  SleepMs(options.cpuSeconds * 1000);
  CpuMeter::Share(roundFrom, cpu.Sample(), f, "cpu_round");

  const auto plateWindow = x.FindOne("frmSCO");
  if (!plateWindow) throw std::runtime_error("the plate went");
  const Rect plate = x.Geometry(*plateWindow);
  std::vector<double> hits;
  std::vector<Hit> timed;
  int missed = 0;
  std::size_t from = seen.Mark();
  for (int tries = 0; tries < 3 * kHits && static_cast<int>(hits.size()) + missed < kHits;) {
    // The next mole that comes up.
    std::optional<WindowEvent> up;
    const std::int64_t until = NowNs() + 5000 * kMs;
    while (!up && NowNs() < until) {
      const auto moves = seen.Of("frmBase", from, WindowEvent::Configure);
      for (std::size_t i = 1; i < moves.size() && !up; ++i) {
        if (moves[i].x == moves[i - 1].x && moves[i].y == moves[i - 1].y - 1) up = moves[i];
      }
      if (!up) SleepMs(1);
    }
    if (!up) break;
    ++tries;
    const int position = (up->x - kFirstMoleX) / kMoleSpacing;
    const int reaction = kReactionMs + kReactionStepMs * (tries - 1);
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::nanoseconds(up->ns + reaction * kMs)));
    if (auto hit = TimeHit(x, plate, position)) {
      hits.push_back(Ms(hit->shown - hit->sent));
      timed.push_back(*hit);
    } else {
      ++missed;
    }
    // Past the hit picture's second, to the next mole.
    SleepMs(1100);
    from = seen.Mark();
  }
  f["hits"] = static_cast<double>(hits.size());
  f["hits_missed"] = missed;
  if (auto m = Quantile(hits, 0.5)) f["hit_median_ms"] = *m;
  if (auto m = Quantile(hits, 1.0)) f["hit_max_ms"] = *m;
  Say("moles hit: " + std::to_string(hits.size()));

  // The rest of the round, to the result box.
  const std::int64_t until = NowNs() + 60000 * kMs;
  while (NowNs() < until && game.Trace().size() < 1)
    SleepMs(50);
  const auto moves = seen.Of("frmBase", enter, WindowEvent::Configure);
  int mostPasses = 0;
  for (const Hit& hit : timed)
    mostPasses = std::max(mostPasses, PassesBetween(moves, hit));
  if (!timed.empty()) f["hit_passes_max"] = mostPasses;
  const auto passes = StepPeriods(moves, -1);
  f["pass_moles"] = CountMoles(moves);
  f["pass_count"] = static_cast<double>(passes.size());
  if (auto m = Quantile(passes, 0.5)) f["pass_median_ms"] = *m;
  if (auto m = Quantile(passes, 0.99)) f["pass_p99_ms"] = *m;
  if (auto m = Quantile(passes, 1.0)) f["pass_max_ms"] = *m;
  if (auto kb = PeakRssKb(*pid)) f["rss_mb"] = static_cast<double>(*kb) / 1024.0;
  if (const char* dump = std::getenv("TASKMOLE_BENCH_EVENTS")) {
    FILE* out = std::fopen(dump, "w");
    for (const WindowEvent& e : log.Since(0))
      std::fprintf(out, "%.3f %d %lx %s %d %d %d %d %.3f\n", Ms(e.ns - exec), e.kind, e.window,
                   seen.Title(e.window).c_str(), e.x, e.y, e.width, e.height,
                   Ms(e.ns % (20 * kMs)));
    std::fclose(out);
  }
  return f;
}

}  // namespace bench
