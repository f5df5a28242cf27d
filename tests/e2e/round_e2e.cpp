// Rounds played through XTEST, as a player plays them: the slide, the bar, the plate, the moles
// in the order the random source deals them, the result, the high-score file.
#include <X11/keysym.h>

#include <regex>

#include "forms/pictures.h"
#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

using Rounds = E2eTest;

TEST_F(Rounds, FourHitsThenAPerfectRound) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const int bottom = Bottom();
  const XWindow mole = *x_.FindOne("frmMain");
  x_.Tap(XK_Return, 30);

  // The start mole slides down out of sight, then the same window becomes the digit bar.
  std::vector<int> slide;
  ASSERT_TRUE(WaitFor(
      [&] {
        const Rect r = x_.Geometry(mole);
        if (r.right - r.left == kMoleWidth && (slide.empty() || slide.back() != r.top))
          slide.push_back(r.top);
        return x_.FindOne("frmSCO").has_value();
      },
      5000));
  ASSERT_GE(slide.size(), 10u) << "the slide was not seen";
  EXPECT_TRUE(std::is_sorted(slide.begin(), slide.end()));
  EXPECT_GE(slide.back(), bottom - 3);

  const Rect bar = x_.Geometry(mole);
  EXPECT_EQ(bar, (Rect{kBarLeft, bottom - kBarHeight, kBarLeft + kBarWidth, bottom}));
  EXPECT_EQ(AsRegion(x_.Shape(mole)), ShapeOf(2));
  const XWindow plate = *x_.FindOne("frmSCO");
  const Rect p = x_.Geometry(plate);
  EXPECT_EQ(p, (Rect{kPlateLeft, bottom - kPlateAbove, kPlateLeft + kPlateWidth,
                     bottom - kPlateAbove + kPlateHeight}));
  SleepMs(100);
  const QImage zero = x_.Grab(p);
  int white = 0;
  for (int y = 0; y < zero.height(); ++y)
    for (int x = 0; x < zero.width(); ++x)
      white += zero.pixel(x, y) == 0xFFFFFFFF;
  EXPECT_GT(white, 20) << "the plate shows its white count";
  Shot("round");

  const Round first = PlayRound(4);
  ASSERT_EQ(first.positions.size(), 25u) << ::testing::PrintToString(first.positions);
  const std::vector<int> dealt(first.positions.begin(), first.positions.begin() + 10);
  EXPECT_EQ(dealt, (std::vector<int>{7, 5, 5, 2, 3, 7, 0, 7, 8, 7}));
  EXPECT_EQ(std::count(first.positions.begin(), first.positions.end(), -1), 0)
      << "every mole rises at 353 + 35 * position";
  ASSERT_TRUE(WaitForTrace("box\ttaskmole\tモグラに笑われますぞ！", 3000));
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("taskmole").has_value(); }, 3000));
  SleepMs(500);  // its first paint
  Shot("result-four-hits");
  EXPECT_FALSE(game_.Ini().has_value()) << "four hits score nothing";
  x_.Tap(XK_Return, 30);
  ASSERT_TRUE(WaitFor([&] { return AtPrompt(); }, 3000)) << "the prompt comes back";
  SleepMs(300);  // a player takes a moment too

  x_.Tap(XK_KP_Enter, 30);  // either Enter key starts a round
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000));
  SleepMs(100);
  EXPECT_EQ(x_.Grab(x_.Geometry(*x_.FindOne("frmSCO"))), zero) << "the plate starts at 000";
  const Round second = PlayRound(25);
  EXPECT_EQ(second.positions.size(), 25u) << ::testing::PrintToString(second.positions);
  ASSERT_TRUE(WaitForTrace(
      "box\ttaskmole\t1位にランクされました！！！\\n\\n今回の得点は 100 点でした。", 3000))
      << ::testing::PrintToString(game_.Trace()) << " after "
      << ::testing::PrintToString(second.positions);
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("taskmole").has_value(); }, 3000));
  SleepMs(500);
  Shot("result-perfect");
  const auto ini = game_.Ini();
  ASSERT_TRUE(ini.has_value());
  EXPECT_TRUE(std::regex_match(
      *ini,
      std::regex("\\[Data\\]\r?\nHISCORE1=100,,\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\r?\n")))
      << *ini;
  x_.Tap(XK_Return, 30);
  EXPECT_TRUE(WaitFor([&] { return AtPrompt(); }, 3000));
  EXPECT_TRUE(game_.Running());
}

}  // namespace
}  // namespace e2e
