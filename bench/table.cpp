/*
 * Turns the figures of the game's and the floor's runs into Markdown tables, one for each platform
 * that has figures. A list of rows says which figure to look up by name, how to set it against the
 * floor's and what goal it has to meet. The printing loop walks that list, looks each name up in
 * both maps and fills the cells. A figure that was not measured stays an empty optional on its way
 * through and ends as n/a or a dash, so a partial run still prints.
 */
#include "bench/table.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

namespace {

std::optional<double> Get(const Figures& f, const std::string& name) {
  auto it = f.find(name);
  if (it == f.end()) return std::nullopt;
  return it->second;
}

// The buffer holds 31 characters; snprintf cuts off a longer number.
std::string Number(double v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// None also keeps the floor's figure from being looked up, so such a row shows a dash for the
// floor and its goal gets no floor value.
enum class Compare { None, Difference, Ratio };

// A goal is met by the game's value, or by the game's against the floor's (the caller passes
// the floor's only where it has one).
using Goal = std::function<std::optional<bool>(double game, std::optional<double> floor)>;

// Both ends count as met, but for rounding: with 20.0 and 0.1, 19.93 passes and 20.15 fails.
Goal Within(double target, double tolerance) {
  return [=](double g, std::optional<double>) { return std::fabs(g - target) <= tolerance; };
}
Goal AtMost(double limit) {
  return [=](double g, std::optional<double>) { return g <= limit; };
}
// A game below its floor gives a negative difference and meets a limit of 0 or more. Without a
// floor there is no verdict, which is not the same as a miss.
Goal OverFloorAtMost(double limit) {
  return [=](double g, std::optional<double> fl) -> std::optional<bool> {
    if (!fl) return std::nullopt;
    return g - *fl <= limit;
  };
}
// A floor of 0 or less gives no ratio to judge. With 0.9 against 0.7 the ratio is about 1.29:
// within 1.5, over 1.15.
Goal TimesFloorAtMost(double limit) {
  return [=](double g, std::optional<double> fl) -> std::optional<bool> {
    if (!fl || *fl <= 0) return std::nullopt;
    return g / *fl <= limit;
  };
}

// Rows are filled by position, so the order of the fields matters, and extra has to stay last for
// rows to leave it out. The goal's text is printed as it stands and the goal is what is checked:
// change a limit in both.
struct Row {
  std::string figure, how, name;
  int decimals;
  Compare compare;
  std::string goalText;
  Goal goal;
  std::string (*extra)(const Figures&) = nullptr;  // counts behind the game's value
};

std::string PassCounts(const Figures& f) {
  const auto n = Get(f, "pass_count"), m = Get(f, "pass_moles");
  if (!n || !m) return "";
  return " (" + Number(*n, 0) + " steps, " + Number(*m, 0) + " moles)";
}

std::string SlideCounts(const Figures& f) {
  const auto n = Get(f, "slide_steps");
  return n ? " (" + Number(*n, 0) + " steps)" : "";
}

// Follows straight on the median in its cell, hence the leading equals sign. A pass is 20 ms, so a
// median of 27 ms with 4 hits and 1 miss reads "27.0 = 1.35 pass (4 hits, 1 missed)".
std::string HitCounts(const Figures& f) {
  const auto m = Get(f, "hit_median_ms"), n = Get(f, "hits"), missed = Get(f, "hits_missed");
  if (!m || !n) return "";
  std::string text = " = " + Number(*m / 20.0, 2) + " pass (" + Number(*n, 0) + " hits";
  if (missed && *missed > 0) text += ", " + Number(*missed, 0) + " missed";
  return text + ")";
}

std::string FloodRate(const Figures& f) {
  const auto rate = Get(f, "flood_events_per_s");
  return rate ? " (" + Number(*rate, 0) + " events a second)" : "";
}

// The order here is the order in the table. A row that says "same" leans on the one above it, so
// nothing with another source may come between them.
std::vector<Row> Rows(bool wine) {
  const char* moves = "rising window's ConfigureNotify";
  std::vector<Row> rows = {
      {"pass period, median (ms)", moves, "pass_median_ms", 2, Compare::Difference, "20.0 ± 0.1",
       Within(20.0, 0.1), PassCounts},
      {"pass period, 99th percentile (ms)", "same", "pass_p99_ms", 2, Compare::Difference,
       wine ? "game − floor ≤ 0.5" : "game − floor ≤ 0.3", OverFloorAtMost(wine ? 0.5 : 0.3)},
      {"pass period, longest (ms)", "same", "pass_max_ms", 2, Compare::Difference, "", nullptr},
      {"CPU during a round (% of a core)", "utime+stime over 10 s", "cpu_round", 2, Compare::Ratio,
       wine ? "game ÷ floor ≤ 1.15" : "game ÷ floor ≤ 1.5", TimesFloorAtMost(wine ? 1.15 : 1.5)},
  };
  if (wine) {
    rows.push_back({"wineserver CPU during a round (% of a core)", "its own process",
                    "wineserver_cpu_round", 2, Compare::Ratio, "game ÷ floor ≤ 1.15",
                    TimesFloorAtMost(1.15)});
  }
  // A difference still has a meaning when an idle floor measures 0, where a ratio would show a
  // dash. The goal itself looks at the game's value alone.
  rows.push_back({"CPU at the start prompt (% of a core)", "utime+stime over 10 s", "cpu_prompt", 2,
                  Compare::Difference, wine ? "≤ 0.5" : "≤ 0.3", AtMost(wine ? 0.5 : 0.3)});
  if (wine) {
    rows.push_back({"wineserver CPU at the prompt (% of a core)", "its own process",
                    "wineserver_cpu_prompt", 2, Compare::Difference, "", nullptr});
  }
  rows.push_back(
      {"peak resident set (MB)", "VmHWM", "rss_mb", 1, Compare::Ratio, "≤ 28", AtMost(28.0)});
  rows.push_back({"proportional set at the end (MB)", "Pss of smaps_rollup", "pss_mb", 1,
                  Compare::Ratio, "", nullptr});
  // The row under Wine has goal text but no check, so its cell carries the remark without a mark.
  if (wine) {
    rows.push_back({"start-up (ms)", "exec to the first MapNotify", "startup_ms", 0,
                    Compare::Difference, "(Wine's own start dominates)", nullptr});
  } else {
    rows.push_back({"start-up (ms)", "exec to the first MapNotify", "startup_ms", 0,
                    Compare::Difference, "≤ 30", AtMost(30.0)});
  }
  // These have no counterpart to set beside the floor. The flood rows' goals are words for the
  // reader to judge, with no check behind them.
  const std::vector<Row> gameOnly = {
      {"slide of the start mole, median (ms)", "start mole's ConfigureNotify", "slide_median_ms", 2,
       Compare::None, "30 ± 0.5", Within(30.0, 0.5), SlideCounts},
      {"inside: pass period, median (ms)", "the game's TASKMOLE_PASS_TRACE, pass to pass",
       "inside_period_median_ms", 2, Compare::None, "", nullptr},
      {"inside: pass period, 99th percentile (ms)", "same", "inside_period_p99_ms", 2,
       Compare::None, "", nullptr},
      {"inside: a pass's work, 99th percentile (ms)", "pass begun to its wait begun", "work_p99_ms",
       2, Compare::None, "", nullptr},
      {"inside: wake after the due millisecond, median (ms)", "pass begun minus tick + 20",
       "wake_late_median_ms", 2, Compare::None, "", nullptr},
      {"inside: wake after the due millisecond, 99th percentile (ms)", "same", "wake_late_p99_ms",
       2, Compare::None, "", nullptr},
      {"pass begun to its move's ConfigureNotify, median (ms)", "trace beside the server's report",
       "lag_median_ms", 2, Compare::None, "", nullptr},
      {"pass begun to its move's ConfigureNotify, 99th percentile (ms)", "same", "lag_p99_ms", 2,
       Compare::None, "", nullptr},
      {"key to hit, median (ms)", "XTEST digit to the plate's pixels changing", "hit_median_ms", 1,
       Compare::None, "", nullptr, HitCounts},
      {"key to hit, longest (ms)", "same", "hit_max_ms", 1, Compare::None, "", nullptr},
      {"key to hit, most passes", "passes begun between the key and the plate's change",
       "hit_passes_max", 0, Compare::None, "≤ 1", AtMost(1.0)},
      {"round left alone (s)", "plate shown to result box shown", "flood_round_quiet_s", 2,
       Compare::None, "", nullptr},
      {"round under a flood of keys (s)", "same, XTEST taps of a key it does not poll",
       "flood_round_s", 2, Compare::None, "as the round left alone", nullptr, FloodRate},
      {"peak resident set after the round left alone (MB)", "VmHWM", "flood_rss_quiet_mb", 1,
       Compare::None, "", nullptr},
      {"peak resident set after the flooded round (MB)", "VmHWM", "flood_rss_mb", 1, Compare::None,
       "as after the round left alone", nullptr},
  };
  rows.insert(rows.end(), gameOnly.begin(), gameOnly.end());
  return rows;
}

// The sign is written by hand because the number is printed from its absolute value: 20.05 against
// 20.10 gives −0.05. Ratios have two decimals whatever the row asks for, so 30 against 20 gives ×
// 1.50.
std::string Versus(Compare compare, std::optional<double> game, std::optional<double> floor,
                   int decimals) {
  if (compare == Compare::None || !game || !floor) return "—";
  if (compare == Compare::Difference) {
    return (*game >= *floor ? "+" : "−") + Number(std::fabs(*game - *floor), decimals);
  }
  if (*floor <= 0) return "—";
  return "× " + Number(*game / *floor, 2);
}

void PrintTable(std::ostream& out, const std::string& title, const Figures& floor,
                const Figures& game, bool wine) {
  out << "### " << title << "\n\n";
  out << "| figure | how | floor | game | game vs floor | goal |\n";
  out << "|---|---|---|---|---|---|\n";
  for (const Row& r : Rows(wine)) {
    const auto g = Get(game, r.name);
    // With an empty floor here, the floor's cell, its counts, the comparison and the goal all go
    // without it.
    const auto fl = r.compare == Compare::None ? std::nullopt : Get(floor, r.name);
    std::string gameCell = g ? Number(*g, r.decimals) : "n/a";
    if (g && r.extra) gameCell += r.extra(game);
    std::string goalCell = r.goalText.empty() ? "—" : r.goalText;
    if (g && r.goal) {
      // The condition asks whether there is a verdict, not whether it is good; the mark comes from
      // the value inside. A goal that needs a missing floor leaves its text unmarked.
      if (const auto met = r.goal(*g, fl)) goalCell += *met ? " ✓" : " ✗";
    }
    std::string floorCell = "—";
    if (r.compare != Compare::None) floorCell = fl ? Number(*fl, r.decimals) : "n/a";
    // Counts are taken from the same run as the value they follow, here the floor's.
    if (fl && r.extra) floorCell += r.extra(floor);
    out << "| " << r.figure << " | " << r.how << " | " << floorCell << " | " << gameCell << " | "
        << Versus(r.compare, g, fl, r.decimals) << " | " << goalCell << " |\n";
  }
  const auto loadF = Get(floor, "load1"), loadG = Get(game, "load1");
  out << "\nLoad average (1 min) at the start of each run: floor "
      << (loadF ? Number(*loadF, 2) : "n/a") << ", game " << (loadG ? Number(*loadG, 2) : "n/a")
      << ".\n\n";
}

}  // namespace

void PrintTables(std::ostream& out, const Runs& runs, int cores) {
  // One side is enough for a table; the other side's cells then read n/a where a value was
  // expected.
  if (!runs.linux.empty() || !runs.linuxFloor.empty())
    PrintTable(out, "Linux build", runs.linuxFloor, runs.linux, false);
  if (!runs.wine.empty() || !runs.wineFloor.empty())
    PrintTable(out, "Windows build under Wine", runs.wineFloor, runs.wine, true);
  if (!runs.wayland.empty() || !runs.waylandFloor.empty()) {
    // Passing false gives this build the native rows and limits, without those for the Wine
    // server.
    PrintTable(out, "Native Wayland build (headless sway, no XWayland)", runs.waylandFloor,
               runs.wayland, false);
    out << "On Wayland no server reports a move: the pass periods are each program's own "
           "(TASKMOLE_PASS_TRACE), start-up is exec to the first frame drawn where the program "
           "says when, and the rows of X reports are n/a.\n\n";
  }
  out << "Cores: " << cores << ".\n";
}

}  // namespace bench
