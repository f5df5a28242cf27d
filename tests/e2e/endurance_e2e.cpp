// Many rounds in a row: the Windows build holds no more GDI objects after the tenth than after
// the first, so no region, bitmap or font leaks from a round. The build logs its count as each
// round's result box closes.
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

using Endurance = E2eTest;

TEST_F(Endurance, TenRoundsLeakNoGdiObjects) {
  if (std::getenv("TASKMOLE_LAUNCHER") == nullptr) GTEST_SKIP() << "GDI is the Windows build's";
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  std::vector<int> counts;
  for (int round = 1; round <= 10; ++round) {
    x_.Tap(XK_Return, 30);
    ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000)) << round;
    PlayRound(round % 2 == 0 ? 25 : 3);  // the hit mole's picture, the plate and the file too
    ASSERT_TRUE(WaitFor([&] { return CountTrace("box\t") == round; }, 5000)) << round;
    ASSERT_TRUE(WaitFor([&] { return x_.FindOne("taskmole").has_value(); }, 3000)) << round;
    SleepMs(300);
    x_.Tap(XK_Return, 30);
    ASSERT_TRUE(WaitFor([&] { return AtPrompt(); }, 3000)) << round;
    counts.clear();
    for (const std::string& line : game_.Trace()) {
      if (line.rfind("gdi\t", 0) == 0) counts.push_back(std::stoi(line.substr(4)));
    }
    ASSERT_EQ(counts.size(), static_cast<std::size_t>(round));
    SleepMs(300);
  }
  std::printf("GDI objects after each round: %s\n", ::testing::PrintToString(counts).c_str());
  EXPECT_GT(counts.front(), 0);
  EXPECT_EQ(counts.back(), counts.front()) << ::testing::PrintToString(counts);
}

}  // namespace
}  // namespace e2e
