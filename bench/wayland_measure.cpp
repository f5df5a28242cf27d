/*
 * Starts the program that TASKMOLE_EXE names, with its output and its pass trace going to files in
 * a fresh temporary folder, and turns those files and the kernel's counts into one set of figures.
 * MeasureOnWayland waits for the first frame, samples the processor at the prompt, types Return
 * until the trace fills, samples again in the round and reads the memory last. The trace is read
 * only once the program has been killed and reaped.
 */
#include "bench/wayland_measure.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/inside.h"
#include "bench/observe.h"
#include "bench/proc_stats.h"

extern char** environ;

namespace bench {

namespace {

namespace fs = std::filesystem;

// The program, its standard output to a file; killed and reaped when done with.
class Started {
 public:
  // The child learns the trace path from this process's environment, so the variable is set just
  // around the spawn.
  Started(const std::string& program, const fs::path& out, const fs::path& passes) {
    setenv("TASKMOLE_PASS_TRACE", passes.c_str(), 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("TASKMOLE_PASS_TRACE");
    // A constructor that throws runs no destructor, so ~Started never passes a pid_ of 0 to kill,
    // which would signal this whole process group.
    if (failed != 0) throw std::runtime_error("cannot start " + program);
  }
  ~Started() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  pid_t Pid() const { return pid_; }
  bool Running() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = 0;
};

// Reads the file from its start at each call, as the program may still be writing it: "shown 1234"
// gives 1234, no such pair yet gives nullopt.
std::optional<long long> ShownUs(const fs::path& out) {
  std::ifstream in(out);
  std::string word;
  long long us = 0;
  while (in >> word)
    if (word == "shown" && in >> us) return us;
  return std::nullopt;
}

void TypeReturn() {
  if (std::system("wtype -k Return") != 0) throw std::runtime_error("wtype could not type");
}

}  // namespace

Figures MeasureOnWayland(const Options& options) {
  const char* exe = std::getenv("TASKMOLE_EXE");
  if (exe == nullptr || *exe == '\0') throw std::runtime_error("TASKMOLE_EXE names no program");
  char pattern[] = "/tmp/taskmole-bench-wl-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
  const fs::path work = pattern;
  const fs::path out = work / "out", passes = work / "passes";
  Figures f;
  {
    // Taken before the spawn, so that startup_ms includes the cost of starting the process.
    const std::int64_t exec = NowNs();
    Started program(exe, out, passes);
    // The first frame, where the program says when; else a start-up's worth of waiting.
    std::optional<long long> shown;
    // At most 300 turns of 10 ms, 3 s in all; a program that never reports its frame takes the
    // whole of it.
    for (int i = 0; i < 300 && !shown && program.Running(); ++i, SleepMs(10))
      shown = ShownUs(out);
    if (!program.Running()) throw std::runtime_error(std::string(exe) + " ended at its start");
    // Microseconds become nanoseconds to match exec; the difference has a meaning only if both
    // count from the same origin.
    if (shown) f["startup_ms"] = Ms(*shown * 1000 - exec);
    Say("at its prompt; process " + std::to_string(program.Pid()));
    const CpuMeter cpu(program.Pid(), std::nullopt);
    SleepMs(2000);
    const CpuSample promptFrom = cpu.Sample();
    SleepMs(options.cpuSeconds * 1000);
    CpuMeter::Share(promptFrom, cpu.Sample(), f, "cpu_prompt");

    // Return until passes are logged (a program writes them a second's worth at a time).
    bool rising = false;
    // Up to ten key presses, each given 30 turns of 100 ms: about 30 s before giving up.
    for (int tries = 0; tries < 10 && !rising; ++tries) {
      TypeReturn();
      for (int i = 0; i < 30 && !rising; ++i, SleepMs(100))
        rising = fs::exists(passes) && fs::file_size(passes) > 0;
    }
    if (!rising) throw std::runtime_error("no pass after Return");
    Say("rising");
    const CpuSample roundFrom = cpu.Sample();
    SleepMs(options.cpuSeconds * 1000);
    CpuMeter::Share(roundFrom, cpu.Sample(), f, "cpu_round");
    // Fills the round up to floorSeconds: with 30 and a cpuSeconds of 10, 20 s more. Memory is
    // read after that, while the process still lives.
    SleepMs((options.floorSeconds - options.cpuSeconds) * 1000);
    if (auto kb = PeakRssKb(program.Pid())) f["rss_mb"] = static_cast<double>(*kb) / 1024.0;
    if (auto kb = PssKb(program.Pid())) f["pss_mb"] = static_cast<double>(*kb) / 1024.0;
  }
  // Without a server's reports the passes are the program's own: its period is the pass's.
  InsideFigures(ReadPasses(passes.string()), {}, 0, f);
  for (const char* q : {"median", "p99"}) {
    const auto it = f.find(std::string("inside_period_") + q + "_ms");
    if (it != f.end()) f[std::string("pass_") + q + "_ms"] = it->second;
  }
  // With an error code remove_all reports a failure instead of throwing, so a leftover folder does
  // not cost the figures.
  std::error_code ec;
  fs::remove_all(work, ec);
  return f;
}

}  // namespace bench
