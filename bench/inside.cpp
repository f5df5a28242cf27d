#include "bench/inside.h"

#include <time.h>

#include <algorithm>
#include <fstream>

namespace bench {

namespace {

// A pass of the round: a rise or fall step, not the prompt, the slide or the hit's second.
constexpr std::int64_t kLongestWorkUs = 15000, kLongestPeriodUs = 40000;

double MsOfUs(std::int64_t us) {
  return static_cast<double>(us) / 1000.0;
}

void Put(Figures& f, const std::string& name, const std::vector<double>& values) {
  if (auto m = Quantile(values, 0.5)) f[name + "_median_ms"] = *m;
  if (auto m = Quantile(values, 0.99)) f[name + "_p99_ms"] = *m;
}

}  // namespace

std::vector<Pass> ReadPasses(const std::string& path) {
  std::vector<Pass> passes;
  std::ifstream in(path);
  Pass p;
  while (in >> p.tick >> p.beganUs >> p.doneUs)
    passes.push_back(p);
  return passes;
}

void InsideFigures(const std::vector<Pass>& passes, const std::vector<e2e::WindowEvent>& moves,
                   std::int64_t clockOffsetNs, Figures& f) {
  std::vector<double> periods, work, late;
  for (std::size_t i = 0; i + 1 < passes.size(); ++i) {
    const Pass &a = passes[i], &b = passes[i + 1];
    const std::int64_t period = b.beganUs - a.beganUs;
    if (a.doneUs - a.beganUs > kLongestWorkUs || period > kLongestPeriodUs) continue;
    periods.push_back(MsOfUs(period));
    work.push_back(MsOfUs(a.doneUs - a.beganUs));
    // The next pass is due at the start of the millisecond 20 ticks after this one's. The tick
    // is the same clock's milliseconds, wrapping at 2^32, read just after the pass began.
    const std::int64_t beganMs = a.beganUs / 1000;
    const auto behind = static_cast<std::int32_t>(static_cast<std::uint32_t>(beganMs) - a.tick);
    if (behind < 0 || behind > 1000) continue;  // another clock: no lateness to tell
    late.push_back(MsOfUs(b.beganUs - (beganMs - behind + 20) * 1000));
  }
  Put(f, "inside_period", periods);
  if (auto m = Quantile(work, 0.99)) f["work_p99_ms"] = *m;
  Put(f, "wake_late", late);

  // Each rising step's report, after the pass that made it began.
  std::vector<double> lags;
  std::size_t at = 0;
  for (std::size_t i = 1; i < moves.size(); ++i) {
    if (moves[i].x != moves[i - 1].x || moves[i].y != moves[i - 1].y - 1) continue;
    const std::int64_t seenUs = (moves[i].ns - clockOffsetNs) / 1000;
    while (at + 1 < passes.size() && passes[at + 1].beganUs <= seenUs)
      ++at;
    if (at >= passes.size() || passes[at].beganUs > seenUs) continue;
    const std::int64_t lag = seenUs - passes[at].beganUs;
    if (lag < kLongestPeriodUs) lags.push_back(MsOfUs(lag));
  }
  Put(f, "lag", lags);
}

std::int64_t RawClockOffsetNs() {
  timespec mono{}, raw{};
  clock_gettime(CLOCK_MONOTONIC, &mono);
  clock_gettime(CLOCK_MONOTONIC_RAW, &raw);
  return (static_cast<std::int64_t>(mono.tv_sec) - raw.tv_sec) * 1000000000 +
         (mono.tv_nsec - raw.tv_nsec);
}

}  // namespace bench
