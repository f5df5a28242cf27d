// Rounds played through XTEST, as a player plays them: the slide, the bar, the plate, the moles
// in the order the random source deals them, the result, the high-score file.
#include <X11/keysym.h>

#include <cstdio>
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
  ASSERT_NO_FATAL_FAILURE(StartRound());

  // The start mole slides down out of sight, then the same window becomes the digit bar.
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000));
  std::vector<int> slide;
  for (const WindowEvent& e : events_.Since(roundStart_)) {
    if (e.window == mole && e.kind == WindowEvent::Configure && e.width == kMoleWidth)
      slide.push_back(e.y);
  }
  ASSERT_GE(slide.size(), 20u) << "the slide was not seen: " << ::testing::PrintToString(slide);
  EXPECT_TRUE(std::is_sorted(slide.begin(), slide.end())) << ::testing::PrintToString(slide);
  EXPECT_GE(slide.back(), bottom - 3);

  const Rect bar = x_.Geometry(mole);
  EXPECT_EQ(bar, (Rect{kBarLeft, bottom - kBarHeight, kBarLeft + kBarWidth, bottom}));
  EXPECT_EQ(AsRegion(x_.Shape(mole)), ShapeOf(2));
  const XWindow plate = *x_.FindOne("frmSCO");
  const Rect p = x_.Geometry(plate);
  EXPECT_EQ(p, (Rect{kPlateLeft, bottom - kPlateAbove, kPlateLeft + kPlateWidth,
                     bottom - kPlateAbove + kPlateHeight}));
  const XWindow plateWindow = *x_.FindOne("frmSCO");
  ASSERT_TRUE(WaitForDrawn(plateWindow)) << "the plate is not drawn";
  const QImage zero = x_.Grab(p);
  int white = 0;
  for (int y = 0; y < zero.height(); ++y)
    for (int x = 0; x < zero.width(); ++x)
      white += zero.pixel(x, y) == 0xFFFFFFFF;
  EXPECT_GT(white, 20) << "the plate shows its white count";
  Shot("round");

  // One press a mole, held or tapped for less than a pass by turns: each counts.
  const Round first = PlayRound(4, Presses::Once);
  ASSERT_EQ(first.positions.size(), 25u) << ::testing::PrintToString(first.positions);
  EXPECT_EQ(first.hitsSent, 4);
  EXPECT_EQ(first.presses, 4 + first.late);
  EXPECT_EQ(first.hitsSeen, 4) << "a press was lost";
  const std::vector<int> dealt(first.positions.begin(), first.positions.begin() + 10);
  EXPECT_EQ(dealt, (std::vector<int>{7, 5, 5, 2, 3, 7, 0, 7, 8, 7}));
  EXPECT_EQ(std::count(first.positions.begin(), first.positions.end(), -1), 0)
      << "every mole rises at 353 + 35 * position";
  ASSERT_TRUE(WaitForTrace("box\ttaskmole\tモグラに笑われますぞ！", 3000));
  ASSERT_TRUE(WaitForBoxText(WaitForWindow("taskmole", 3000)));
  Shot("result-four-hits");
  EXPECT_FALSE(game_.Ini().has_value()) << "four hits score nothing";
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());

  // The perfect round, played again (three rounds at most) while the harness could not go for
  // every mole in time: on a loaded machine a press may reach the game only after its mole
  // turned, or the harness saw a mole too late to press. Every press that came in time hits.
  Round second;
  int playedAgain = 0;
  for (;; ++playedAgain) {
    ASSERT_NO_FATAL_FAILURE(StartRound(XK_KP_Enter));  // either Enter key starts a round
    ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000));
    if (playedAgain == 0) {
      // One look at the screen while the plate is drawn, not two: under a compositor a picture
      // takes long enough for the first mole to rise unseen meanwhile.
      const XWindow secondPlate = *x_.FindOne("frmSCO");
      EXPECT_TRUE(WaitFor([&] { return x_.Grab(x_.Geometry(secondPlate)) == zero; }, 5000))
          << "the plate starts at 000";
    }
    second = PlayRound(25);
    std::printf("perfect round: %d presses for 25 moles\n", second.presses);
    EXPECT_EQ(second.positions.size(), 25u) << ::testing::PrintToString(second.positions);
    EXPECT_EQ(second.hitsSeen, second.hitsSent) << "a press that came in time was lost";
    if (second.hitsSent == 25 || playedAgain == 2) break;
    std::printf("retry: %d moles gone for in time: the perfect round played again\n",
                second.hitsSent);
    ASSERT_TRUE(WaitForBoxText(WaitForWindow("taskmole", 3000)));
    ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  }
  EXPECT_EQ(second.hitsSeen, 25);
  ASSERT_TRUE(WaitForTrace(
      "box\ttaskmole\t1位にランクされました！！！\\n\\n今回の得点は 100 点でした。", 3000))
      << ::testing::PrintToString(game_.Trace()) << " after "
      << ::testing::PrintToString(second.positions);
  ASSERT_TRUE(WaitForBoxText(WaitForWindow("taskmole", 3000)));
  Shot("result-perfect");
  const auto ini = game_.Ini();
  ASSERT_TRUE(ini.has_value());
  // A round played again ranks below when it scored; the file then holds all five places, the
  // empty ones too.
  const std::string stamp = ",,\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d", line = "\\r?\\n";
  const std::string others =
      playedAgain == 0 ? "" : "(HISCORE[2-5]=(\\d\\d" + stamp + ")?" + line + ")*";
  EXPECT_TRUE(std::regex_match(
      *ini, std::regex("\\[Data\\]" + line + "HISCORE1=100" + stamp + line + others)))
      << *ini;
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  EXPECT_TRUE(game_.Running());
}

}  // namespace
}  // namespace e2e
