#include "bench/table.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace bench {

namespace {

using Goal = std::function<bool(double)>;

std::optional<double> Get(const Figures& f, const std::string& name) {
  auto it = f.find(name);
  if (it == f.end()) return std::nullopt;
  return it->second;
}

std::string Number(double v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// The value, and whether it meets the goal where there is one.
std::string Cell(const Figures& f, const std::string& name, int decimals, const Goal& goal) {
  const auto v = Get(f, name);
  if (!v) return "n/a";
  std::string cell = Number(*v, decimals);
  if (goal) cell += goal(*v) ? " ✓" : " ✗";
  return cell;
}

struct Row {
  std::string figure, how, goal;
  std::string name;
  int decimals;
  Goal linuxGoal, wineGoal;
  std::string (*extra)(const Figures&) = nullptr;  // counts behind the value
};

std::string PassCounts(const Figures& f) {
  const auto n = Get(f, "pass_count"), m = Get(f, "pass_moles");
  if (!n || !m) return "";
  return " (" + Number(*n, 0) + " passes, " + Number(*m, 0) + " moles)";
}

std::string SlideCounts(const Figures& f) {
  const auto n = Get(f, "slide_steps");
  return n ? " (" + Number(*n, 0) + " steps)" : "";
}

std::string HitCounts(const Figures& f) {
  const auto m = Get(f, "hit_median_ms"), n = Get(f, "hits"), missed = Get(f, "hits_missed");
  if (!m || !n) return "";
  std::string text = " = " + Number(*m / 20.0, 2) + " pass (" + Number(*n, 0) + " hits";
  if (missed && *missed > 0) text += ", " + Number(*missed, 0) + " missed";
  return text + ")";
}

}  // namespace

void PrintTable(std::ostream& out, const Figures& linux, const Figures& wine, int cores) {
  const Goal near20 = [](double v) { return std::fabs(v - 20.0) <= 0.3; };
  const Goal p99 = [](double v) { return v <= 21.5; };
  const Goal near30 = [](double v) { return std::fabs(v - 30.0) <= 0.5; };
  const Goal idle = [](double v) { return v <= 1.0; };
  const Goal round = [](double v) { return v <= 3.0; };
  const Goal onePass = [](double v) { return v <= 1.0; };
  const std::vector<Row> rows = {
      {"pass period, median (ms)", "rising mole's ConfigureNotify", "20 ± 0.3", "pass_median_ms", 2,
       near20, near20, PassCounts},
      {"pass period, 99th percentile (ms)", "same", "≤ 21.5", "pass_p99_ms", 2, p99, p99},
      {"pass period, longest (ms)", "same", "", "pass_max_ms", 2, nullptr, nullptr},
      {"slide of the start mole, median (ms)", "start mole's ConfigureNotify", "30 ± 0.5",
       "slide_median_ms", 2, near30, near30, SlideCounts},
      {"CPU at the start prompt (% of a core)", "utime+stime over 10 s", "≤ 1", "cpu_prompt", 2,
       idle, idle},
      {"CPU during a round (% of a core)", "utime+stime over 10 s", "≤ 3", "cpu_round", 2, round,
       round},
      {"wineserver CPU at the prompt (% of a core)", "its own process, not counted above", "",
       "wineserver_cpu_prompt", 2, nullptr, nullptr},
      {"wineserver CPU during a round (% of a core)", "same", "", "wineserver_cpu_round", 2,
       nullptr, nullptr},
      {"start-up (ms)", "exec to the mole's MapNotify", "Linux ≤ 300", "startup_ms", 0,
       [](double v) { return v <= 300.0; }, nullptr},
      {"peak resident set (MB)", "VmHWM", "Linux ≤ 60", "rss_mb", 1,
       [](double v) { return v <= 60.0; }, nullptr},
      {"key to hit, median (ms)", "XTEST digit to the plate's pixels changing", "", "hit_median_ms",
       1, nullptr, nullptr, HitCounts},
      {"key to hit, longest (ms)", "same", "", "hit_max_ms", 1, nullptr, nullptr},
      {"key to hit, most passes", "passes begun between the key and the plate's change", "≤ 1",
       "hit_passes_max", 0, onePass, onePass},
  };
  out << "| figure | how | goal | Linux | Windows under Wine |\n";
  out << "|---|---|---|---|---|\n";
  for (const Row& r : rows) {
    std::string l = Cell(linux, r.name, r.decimals, r.linuxGoal);
    std::string w = Cell(wine, r.name, r.decimals, r.wineGoal);
    if (r.extra) {
      if (Get(linux, r.name)) l += r.extra(linux);
      if (Get(wine, r.name)) w += r.extra(wine);
    }
    out << "| " << r.figure << " | " << r.how << " | " << (r.goal.empty() ? "—" : r.goal) << " | "
        << l << " | " << w << " |\n";
  }
  const auto loadL = Get(linux, "load1"), loadW = Get(wine, "load1");
  out << "\nCores: " << cores << ". Load average (1 min) at the start of each run: Linux "
      << (loadL ? Number(*loadL, 2) : "n/a") << ", Wine " << (loadW ? Number(*loadW, 2) : "n/a")
      << ".\n";
}

}  // namespace bench
