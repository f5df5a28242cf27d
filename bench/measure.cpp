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

#include "bench/inside.h"
#include "bench/observe.h"
#include "bench/proc_stats.h"
#include "tests/e2e/game_process.h"
#include "tests/e2e/window_events.h"
#include "tests/e2e/x_client.h"

namespace bench {

namespace {

using e2e::Rect;

constexpr int kMoleWidth = 30;
constexpr int kFirstMoleX = 353, kMoleSpacing = 35;
constexpr int kHits = 5;  // moles hit for the key-to-hit figure
// After a mole comes up (under Wine the focus follows late), and a few ms more each hit: the
// passes run like clockwork, and keys sent at one moment of a pass would all wait alike.
constexpr int kReactionMs = 200, kReactionStepMs = 4;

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
  // The game's own log of its passes, in its folder.
  const std::string passLog = game.Folder() + "/passes.txt";
  setenv("TASKMOLE_PASS_TRACE", passLog.c_str(), 1);
  const std::int64_t exec = NowNs();
  game.Start();
  unsetenv("TASKMOLE_PASS_TRACE");
  const auto mapped = seen.WaitFor("frmMain", 0, WindowEvent::Map, 60000);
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
  const auto plateMapped = seen.WaitFor("frmSCO", enter, WindowEvent::Map, 10000);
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
  PassFigures(moves, f);
  InsideFigures(ReadPasses(passLog), moves, options.winePrefix.empty() ? 0 : RawClockOffsetNs(), f);
  if (auto kb = PeakRssKb(*pid)) f["rss_mb"] = static_cast<double>(*kb) / 1024.0;
  if (auto kb = PssKb(*pid)) f["pss_mb"] = static_cast<double>(*kb) / 1024.0;
  DumpEvents(seen, log, exec);
  return f;
}

}  // namespace bench
