// Two copies of the game registering results on one folder at the same moment, run after run,
// while a third process's reader polls the file: no result is lost, the end table is the true
// best five of all results, and the reader never finds the file empty, half written or out of
// rank order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "score/profile_text.h"
#include "score/settings_file.h"
#include "tests/crash/registrations.h"
#include "tests/temp_folder.h"

// Each run gives two spawned writers a fresh folder, and the test process itself reads the INI
// file over and over until both have been reaped. The writers report through their standard
// output, which goes to a log file each and is parsed only after they have exited. What the polls
// and logs show adds up in one Tally over all runs and is checked at the end, while each run's
// final table is compared at once with a best five worked out from the score formula alone.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

constexpr int kRuns = 30;
constexpr int kRegistrations = 200;  // by each writer, in each run

pid_t StartWriter(const fs::path& folder, int writer, const fs::path& out) {
  const std::string dir = folder.string(), n = std::to_string(kRegistrations),
                    w = std::to_string(writer);
  const char* argv[] = {RACE_WRITER, dir.c_str(), n.c_str(), w.c_str(), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // The log names are the same in every run, so O_TRUNC clears the previous run's report before
  // the writer prints its own.
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, RACE_WRITER, &files, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&files);
  return rc == 0 ? pid : -1;
}

// Without wait, waitpid returns 0 for a child still running, so the result is false and status
// means nothing yet. A true result has reaped the child, so its pid must not be asked about again.
bool Exited(pid_t pid, bool wait, int& status) {
  for (;;) {
    const pid_t got = waitpid(pid, &status, wait ? 0 : WNOHANG);
    if (got < 0 && errno == EINTR) continue;
    return got == pid;
  }
}

struct Tally {
  int polls = 0, empty = 0, outOfOrder = 0, lost = 0, wrongEnd = 0;
};

TEST(TwoWriters, RegisterAtOnceAndLoseNothing) {
  // For 200 registrations this is 3199, 3198, 3173, 3172, 3165: registration 199 has wobble 7, so
  // writer 0 scores (1592 + 7) * 2 = 3198 and writer 1 one more.
  const std::vector<long long> best = crash_test::BestFiveOfTheRace(kRegistrations);

  Tally t;
  TempFolder logs;
  for (int run = 0; run < kRuns; ++run) {
    TempFolder folder;
    const fs::path ini = folder.Path() / "taskmole.ini";
    pid_t pids[2];
    for (int w = 0; w < 2; ++w) {
      pids[w] = StartWriter(folder.Path(), w, logs.Path() / ("writer" + std::to_string(w)));
      ASSERT_GT(pids[w], 0);
    }
    bool running[2] = {true, true};
    int status[2] = {0, 0};
    bool seenFile = false;
    while (running[0] || running[1]) {
      const score::FileBytes file = score::ReadFileBytes(ini);
      ++t.polls;
      if (file.status == score::FileBytes::Missing) {
        if (seenFile) ++t.empty;  // a table, once there, never goes away
      } else {
        seenFile = true;
        const std::vector<long long> scores = crash_test::Ranked(file.bytes);
        if (file.status != score::FileBytes::Read || scores.empty()) ++t.empty;
        // Reversed iterators make this a check for best first; equal neighbours pass.
        if (!std::is_sorted(scores.rbegin(), scores.rend())) ++t.outOfOrder;
      }
      for (int w = 0; w < 2; ++w) {
        if (running[w] && Exited(pids[w], false, status[w])) running[w] = false;
      }
    }
    for (int w = 0; w < 2; ++w) {
      ASSERT_TRUE(WIFEXITED(status[w]) && WEXITSTATUS(status[w]) == 0) << "run " << run;
      std::ifstream in(logs.Path() / ("writer" + std::to_string(w)));
      std::string word;
      int registered = 0, lost = 0;
      in >> word >> registered >> word >> lost;
      EXPECT_EQ(registered, kRegistrations) << "run " << run;
      t.lost += lost;
    }
    // Read again after both exits, since the last poll may have come before the last save.
    const score::FileBytes end = score::ReadFileBytes(ini);
    if (crash_test::Ranked(end.bytes) != best) ++t.wrongEnd;
    EXPECT_EQ(crash_test::Ranked(end.bytes), best) << "run " << run << ":\n" << end.bytes;
  }
  std::printf(
      "%d runs of 2 writers x %d registrations (%d in all): %d runs without the true best five, "
      "%d registrations lost; the reader polled %d times and saw an empty file %d times, a "
      "table out of rank order %d times\n",
      kRuns, kRegistrations, kRuns * 2 * kRegistrations, t.wrongEnd, t.lost, t.polls, t.empty,
      t.outOfOrder);
  EXPECT_EQ(t.lost, 0);
  EXPECT_EQ(t.empty, 0);
  EXPECT_EQ(t.outOfOrder, 0);
}

}  // namespace
