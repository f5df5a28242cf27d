// Kills a process with SIGKILL at random moments while it registers scores, a few hundred
// times, and finds the INI file whole every time: exactly one of the tables that the
// registrations pass through, never a mix of two, a truncated file or an empty one. The next
// registration after a kill must then work as usual.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "desktop/fake/fake_desktop.h"
#include "score/hiscore.h"
#include "score/settings_file.h"
#include "tests/crash/registrations.h"
#include "tests/score_support.h"
#include "tests/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

constexpr int kRegistrations = 200;
// The kills fall within the first registrations: past the fifth every write replaces a full
// table of the same size, so later ones add time, not cases, and a busy machine makes each
// registration slow.
constexpr int kKilledWithin = 80;
constexpr int kKills = 300;
// Past those, the kills go on until this many have landed inside a write: on a fast disk a write
// is a small share of a registration's time, and on a slow one a large share.
constexpr int kKillsMidWrite = 30;
constexpr int kMostKills = 3000;

std::optional<std::string> IniIn(const fs::path& folder) {
  score::FileBytes file = score::ReadFileBytes(folder / "taskmole.ini");
  if (file.status != score::FileBytes::Read) return std::nullopt;
  return std::move(file.bytes);
}

// A temporary file of the INI's is in the folder: a write was under way.
bool TemporaryIn(const fs::path& folder) {
  const std::string prefix = score::TemporaryPrefix(folder / "taskmole.ini").string();
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(prefix)) return true;
  }
  return false;
}

pid_t StartWriter(const fs::path& folder, int count) {
  const std::string dir = folder.string(), n = std::to_string(count);
  const char* argv[] = {SCORE_WRITER, dir.c_str(), n.c_str(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, SCORE_WRITER, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return -1;
  return pid;
}

int WaitStatus(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

class CrashSafety : public ::testing::Test {
 protected:
  void SetUp() override { desktop::SetPlatform(&fake_); }
  void TearDown() override { desktop::SetPlatform(nullptr); }

  // Every file the writer's registrations leave behind, in order ("" for no file yet).
  std::vector<std::string> States() {
    TempFolder folder;
    fake_.SetAppFolder(folder.Path().string());
    std::vector<std::string> states{""};
    for (int i = 0; i < kRegistrations; ++i) {
      crash_test::Register(fake_, i);
      states.push_back(IniIn(folder.Path()).value_or(""));
    }
    return states;
  }

  // The table in the folder is in rank order and holds at most five records.
  static void ExpectRankedTable() {
    double last = 1e300;
    for (int rank = 1; rank <= 5; ++rank) {
      const std::string record = score::GetHiScore(rank);
      ASSERT_FALSE(record.empty()) << rank;
      const double value = std::stod(record.substr(0, record.find(',')));
      EXPECT_LE(value, last) << rank;
      last = value;
    }
    EXPECT_EQ(score::GetHiScore(6), "");
  }

  desktop::fake::FakeDesktop fake_;
};

TEST_F(CrashSafety, KilledWhileRegisteringLeavesOneWholeTable) {
  const std::vector<std::string> states = States();
  const std::set<std::string> whole(states.begin(), states.end());
  ASSERT_EQ(whole.size(), states.size()) << "every registration should change the table";

  // How long the writer takes for the first registrations, so that the kills fall all over
  // them.
  TempFolder timing;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t full = StartWriter(timing.Path(), kKilledWithin);
  ASSERT_GT(full, 0);
  const int fullStatus = WaitStatus(full);
  const auto runUs =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  ASSERT_TRUE(WIFEXITED(fullStatus) && WEXITSTATUS(fullStatus) == 0);
  ASSERT_EQ(IniIn(timing.Path()).value_or(""), states[kKilledWithin]);

  std::mt19937 random(20241220);
  std::uniform_int_distribution<long> delayUs(0, runUs.count());
  int killedMidWrite = 0, lastSeen = 0;
  std::set<int> reached;
  int kill = 0;
  for (; kill < kKills || (killedMidWrite < kKillsMidWrite && kill < kMostKills); ++kill) {
    TempFolder folder;
    const pid_t pid = StartWriter(folder.Path(), kRegistrations);
    ASSERT_GT(pid, 0);
    const long us = delayUs(random);
    const timespec pause{us / 1000000, us % 1000000 * 1000};
    nanosleep(&pause, nullptr);
    ::kill(pid, SIGKILL);
    WaitStatus(pid);

    const std::string file = IniIn(folder.Path()).value_or("");
    ASSERT_TRUE(whole.count(file) == 1) << "kill " << kill << " after " << us << " us left:\n"
                                        << file;
    lastSeen = static_cast<int>(std::find(states.begin(), states.end(), file) - states.begin());
    reached.insert(lastSeen);
    if (TemporaryIn(folder.Path())) ++killedMidWrite;

    // The game's next result is registered as usual, whatever the kill left behind.
    if (lastSeen >= 5) {
      fake_.SetAppFolder(folder.Path().string());
      crash_test::Register(fake_, kRegistrations + 1000);
      ASSERT_NO_FATAL_FAILURE(ExpectRankedTable()) << "kill " << kill;
      EXPECT_NE(IniIn(folder.Path()).value_or(""), file) << "kill " << kill;
      EXPECT_FALSE(TemporaryIn(folder.Path())) << "kill " << kill;
    }
  }
  std::printf("%d kills in a run of %lld us: %zu different tables found, %d kills during a write\n",
              kill, static_cast<long long>(runUs.count()), reached.size(), killedMidWrite);
  // The kills must have fallen inside the registrations, not all before or after them, and a
  // good share of them inside a write, where a file that is not crash-safe would be torn.
  EXPECT_GT(reached.size(), 20u);
  EXPECT_GE(killedMidWrite, kKillsMidWrite);
}

}  // namespace
