// Rounds in a row: after each the program holds no more than after the first, in memory, open
// files, X server resources and (the Windows build) GDI objects, so nothing leaks from a round:
// no window, region, bitmap, font or file handle. The Windows build logs its GDI count as each
// round's result box closes. Five rounds by default; TASKMOLE_SOAK_ROUNDS asks for more
// (tools/soak.sh).
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

int Rounds() {
  const char* n = std::getenv("TASKMOLE_SOAK_ROUNDS");
  const int rounds = n != nullptr ? std::atoi(n) : 0;
  return rounds >= 2 ? rounds : 5;
}

struct Held {
  long rssKb = -1, files = -1, xResources = -1, gdi = -1;
};

long RssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

long OpenFiles(pid_t pid) {
  std::error_code ec;
  long n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
  return ec ? -1 : n;
}

using Endurance = E2eTest;

TEST_F(Endurance, RoundsHoldNoMoreThanTheFirst) {
  const bool wine = std::getenv("TASKMOLE_LAUNCHER") != nullptr;
  const int rounds = Rounds();
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  std::vector<Held> held;
  for (int round = 1; round <= rounds; ++round) {
    ASSERT_NO_FATAL_FAILURE(StartRound()) << round;
    ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000)) << round;
    // Some rounds only mocked, the others entered in the file: both kinds of result.
    PlayRound(round % 2 == 0 ? 8 : 3);
    ASSERT_TRUE(WaitFor([&] { return CountTrace("box\t") == round; }, 5000)) << round;
    ASSERT_NO_FATAL_FAILURE(CloseResultBox()) << round;
    ASSERT_TRUE(WaitForDrawn(*x_.FindOne("frmTalk"))) << round;
    Held now;
    // The GDI count is logged as the box closes: wait for this round's line.
    if (wine) {
      ASSERT_TRUE(WaitFor([&] { return CountTrace("gdi\t") >= round; }, 5000)) << round;
    }
    now.rssKb = RssKb(game_.Pid());
    now.files = OpenFiles(game_.Pid());
    now.xResources = x_.ResourcesOf(game_.Pid());
    for (const std::string& line : game_.Trace()) {
      if (line.rfind("gdi\t", 0) == 0) now.gdi = std::stol(line.substr(4));
    }
    held.push_back(now);
  }
  std::printf("round  RSS kB  files  X resources  GDI objects\n");
  for (std::size_t i = 0; i < held.size(); ++i) {
    std::printf("%5zu %7ld %6ld %12ld %12ld\n", i + 1, held[i].rssKb, held[i].files,
                held[i].xResources, held[i].gdi);
  }
  const Held& first = held.front();
  ASSERT_GT(first.rssKb, 0);
  ASSERT_GT(first.files, 0);
  ASSERT_GT(first.xResources, 0);
  for (std::size_t i = 1; i < held.size(); ++i) {
    EXPECT_EQ(held[i].files, first.files) << "after round " << i + 1;
    EXPECT_EQ(held[i].xResources, first.xResources) << "after round " << i + 1;
    if (wine) {
      EXPECT_EQ(held[i].gdi, first.gdi) << "after round " << i + 1;
    }
  }
  if (wine) {
    EXPECT_GT(first.gdi, 0);
  }
  // Allocators keep some slack, and the second round may still settle in; past that a leak of a
  // few kilobytes a round adds up round after round.
  const long settled = held.size() > 2 ? held[1].rssKb : first.rssKb;
  EXPECT_LE(held.back().rssKb, first.rssKb + 1024);
  EXPECT_LE(held.back().rssKb,
            settled + 64 * static_cast<long>(held.size() > 2 ? held.size() - 2 : 0) + 256)
      << "memory grows round after round";
}

}  // namespace
}  // namespace e2e
