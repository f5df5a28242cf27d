/*
 * PassBegins stores a start time and PassDone turns it into a line, so they must be called in that
 * order for each pass. Lines collect in memory and are written fifty at a time.
 */
#include "desktop/pass_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "desktop/utf8_path.h"

namespace desktop {

namespace {

constexpr int kPassesAWrite = 50;

struct PassLog {
  bool on = false;
  std::ofstream out;
  std::string pending;
  int lines = 0;
  std::int64_t began = 0;

  // An unset or empty variable, or a file that will not open, leaves `on` false, and both calls
  // then do nothing.
  PassLog() {
    const char* path = std::getenv("TASKMOLE_PASS_TRACE");
    if (path == nullptr || *path == '\0') return;
    out.open(PathFromUtf8(path), std::ios::binary | std::ios::app);
    on = out.is_open();
  }
};

// Built on first use, so the environment is read once.
PassLog& Log() {
  static PassLog log;
  return log;
}

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void PassBegins() {
  PassLog& log = Log();
  if (log.on) log.began = NowUs();
}

void PassDone(std::uint32_t tick) {
  PassLog& log = Log();
  if (!log.on) return;
  // The longest line, 10 digits and two numbers of 20 characters, fits.
  char line[64];
  std::snprintf(line, sizeof line, "%lu %lld %lld\n", static_cast<unsigned long>(tick),
                static_cast<long long>(log.began), static_cast<long long>(NowUs()));
  log.pending += line;
  if (++log.lines < kPassesAWrite) return;
  log.out << log.pending << std::flush;
  log.pending.clear();
  log.lines = 0;
}

}  // namespace desktop
