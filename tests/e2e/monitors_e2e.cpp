// Two monitors, the primary away from the origin: the game lives on the primary as it does on
// Windows, where the primary is at the origin. Placed from its top-left, standing on the bottom
// of what the panels leave of it, cut there, its menu, boxes and dialog on it too.
#include <X11/keysym.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

constexpr int kDialogWidth = 263, kDialogHeight = 75;

// Runs `undo` when the test ends, however it ends.
struct AtEnd {
  std::function<void()> undo;
  ~AtEnd() { undo(); }
};

class Monitors : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    home_ = Home();
    ASSERT_NE(home_, x_.ScreenRect()) << "this suite needs on_xvfb.sh --monitors";
  }

  bool OnHome(const Rect& r) const {
    return r.left >= home_.left && r.top >= home_.top && r.right <= home_.right &&
           r.bottom <= home_.bottom;
  }
  static std::string Show(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
  }
  // The bottom line as a player sees it: the top of a panel standing on the primary, else the
  // primary's bottom. Read from the panel's window, not from what the program was told.
  int PanelTop() {
    int bottom = home_.bottom;
    for (XWindow w : x_.FindViewable("tint2")) {
      const Rect p = x_.Geometry(w);
      if (p.left < home_.right && home_.left < p.right && p.top < home_.bottom &&
          home_.top < p.bottom)
        bottom = std::min(bottom, p.top);
    }
    return bottom;
  }

  // Moves the primary monitor, as a display settings tool does: removed, and set anew.
  static bool SetPrimary(const Rect& r) {
    const std::string place =
        "1024/271x768/203+" + std::to_string(r.left) + "+" + std::to_string(r.top);
    const std::string command =
        "xrandr --delmonitor primary && xrandr --setmonitor '*primary' " + place + " screen";
    return std::system((command + " >/dev/null").c_str()) == 0;
  }
  // Where the moving tests put the primary: at the bottom left of the screen.
  Rect MovedPrimary() const {
    const Rect screen = x_.ScreenRect();
    return Rect{0, screen.bottom - 768, 1024, screen.bottom};
  }
  // Where the mole stands at the prompt on a primary there.
  static Rect StandingMole(const Rect& primary) {
    return Rect{primary.left + kMoleLeft, primary.bottom - kMoleHeight,
                primary.left + kMoleLeft + kMoleWidth, primary.bottom};
  }

  Rect home_;
};

TEST_F(Monitors, RoundOnThePrimaryCutAtItsBottomLine) {
  const int bottom = PanelTop();
  ASSERT_EQ(Bottom(), bottom) << "the harness's bottom line is not the panel's top";
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());  // the mole at 497 from the primary's left
  const XWindow mole = *x_.FindOne("frmMain");
  const XWindow balloon = *x_.FindOne("frmTalk");
  EXPECT_EQ(x_.Geometry(mole).bottom, bottom);
  EXPECT_TRUE(OnHome(x_.Geometry(balloon))) << Show(x_.Geometry(balloon));
  EXPECT_EQ(AsRegion(x_.Shape(mole)), ShapeOf(0)) << "a mole that stands whole is not cut";
  Shot("monitors-prompt");

  // Below the bottom line, where the moles rise: another panel's pixels, or the screen beyond
  // the primary. Nothing of the game may show there.
  const Rect strip{home_.left + kFirstMoleX, bottom, home_.left + kFirstMoleX + 10 * kMoleSpacing,
                   bottom + kMoleHeight};
  const QImage below = x_.Grab(strip);
  ASSERT_NO_FATAL_FAILURE(StartRound());
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000));
  const Rect bar = x_.Geometry(mole);
  EXPECT_EQ(bar, (Rect{home_.left + kBarLeft, bottom - kBarHeight,
                       home_.left + kBarLeft + kBarWidth, bottom}));
  EXPECT_EQ(AsRegion(x_.Shape(mole)), ShapeOf(2));
  const Rect plate = x_.Geometry(*x_.FindOne("frmSCO"));
  EXPECT_EQ(plate.left, home_.left + kPlateLeft);
  EXPECT_EQ(plate.top, bottom - kPlateAbove);

  // Half risen: the part still below the line is cut from the outline and shows nowhere.
  XWindow rising = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        auto w = x_.FindOne("frmBase");
        if (!w) return false;
        const Rect r = x_.Geometry(*w);
        rising = *w;
        return r.top < bottom - 10 && r.top > bottom - 20;
      },
      5000));
  const QImage belowDuring = x_.Grab(strip);
  Shot("monitors-rising");
  EXPECT_EQ(belowDuring, below) << "a mole shows below the bottom line";
  const auto [r, outline] = PlaceAndOutline(rising);
  EXPECT_GE(r.left, home_.left + kFirstMoleX);
  EXPECT_LE(AsRegion(outline).Bounds().bottom, bottom - r.top);

  // Every mole rises at 353 + 35 * position from the primary's left, and the digit of that
  // place hits it. One press a mole, and only for moles seen early in their rise: the looks
  // above have kept the harness from the first ones.
  const Round round = PlayRound(25, Presses::Once);
  std::printf("round on the primary: %d of 25 moles gone for, %d hit, %d presses\n", round.hitsSent,
              round.hitsSeen, round.presses);
  EXPECT_EQ(round.positions.size(), 25u) << ::testing::PrintToString(round.positions);
  EXPECT_EQ(std::count(round.positions.begin(), round.positions.end(), -1), 0)
      << ::testing::PrintToString(round.positions);
  EXPECT_GE(round.hitsSent, 4);
  EXPECT_EQ(round.hitsSeen, round.hitsSent) << "a press was lost";

  const XWindow box = WaitForWindow("taskmole", 5000);
  ASSERT_NE(box, 0u) << "no result box";
  ASSERT_TRUE(WaitForBoxText(box));
  Shot("monitors-result");
  EXPECT_TRUE(OnHome(x_.Geometry(box))) << "the result box at " << Show(x_.Geometry(box));
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
}

TEST_F(Monitors, MenuAndDialogOnThePrimary) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  const Rect menu = x_.Geometry(*MenuWindow());
  EXPECT_TRUE(OnHome(menu)) << "the menu at " << Show(menu);
  Shot("monitors-menu");
  ASSERT_NO_FATAL_FAILURE(Choose(2));

  const XWindow dialog = WaitForWindow(kVersionTitle, 5000);
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(WaitForDrawn(dialog));
  Shot("monitors-version");
  const Rect d = ClientArea(dialog, kDialogWidth, kDialogHeight);
  EXPECT_EQ(d.left, home_.left + (home_.right - home_.left - kDialogWidth) / 2) << Show(d);
  EXPECT_EQ(d.top, home_.top + (home_.bottom - home_.top - kDialogHeight) / 2) << Show(d);
  x_.RequestClose(dialog);
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));

  // The game goes on where it was, and takes the keys again: Esc at the prompt ends it.
  ASSERT_TRUE(WaitFor([&] { return AtPrompt(); }, 3000));
  x_.Tap(XK_Escape, 10);
  EXPECT_EQ(game_.WaitForExit(Scaled(3000)), 0) << "Esc after the dialog does not end the game";
}

// Last in the suite, with the next: it moves the primary, and puts it back when done.
TEST_F(Monitors, GameFollowsThePrimaryWhenItMoves) {
  if (!x_.FindViewable("tint2").empty()) GTEST_SKIP() << "the panel would have to move too";
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const XWindow mole = *x_.FindOne("frmMain");
  const Rect moved = MovedPrimary();
  ASSERT_NE(moved, home_);
  const AtEnd putBack{[&] { SetPrimary(home_); }};
  ASSERT_TRUE(SetPrimary(moved));

  // The standing mole and its balloon go along at once, not at their next move.
  const Rect want = StandingMole(moved);
  const XWindow talk = *x_.FindOne("frmTalk");
  EXPECT_TRUE(WaitFor([&] { return x_.Geometry(mole) == want; }, 5000))
      << "the mole at " << Show(x_.Geometry(mole)) << ", not " << Show(want);
  EXPECT_TRUE(WaitFor(
      [&] {
        const Rect b = x_.Geometry(talk);
        return b.left == want.right && b.bottom == want.top;
      },
      5000))
      << "the balloon at " << Show(x_.Geometry(talk));
  EXPECT_TRUE(WaitForDrawn(mole));
  EXPECT_TRUE(WaitForDrawn(talk));
  Shot("monitors-moved");

  // The next round plays where the primary is now.
  ASSERT_NO_FATAL_FAILURE(StartRound());
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000));
  EXPECT_EQ(x_.Geometry(mole), (Rect{moved.left + kBarLeft, moved.bottom - kBarHeight,
                                     moved.left + kBarLeft + kBarWidth, moved.bottom}));
}

// A program held up while the primary moves finds the monitor changed in place when it looks,
// not removed and added: it follows all the same.
TEST_F(Monitors, GameFollowsThePrimaryThatMovedWhileItWasHeldUp) {
  if (!x_.FindViewable("tint2").empty()) GTEST_SKIP() << "the panel would have to move too";
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const XWindow mole = *x_.FindOne("frmMain");
  const Rect moved = MovedPrimary();
  const AtEnd putBack{[&] {
    kill(game_.Pid(), SIGCONT);
    SetPrimary(home_);
  }};
  ASSERT_EQ(kill(game_.Pid(), SIGSTOP), 0);
  const auto stopped = [&] {
    std::ifstream stat("/proc/" + std::to_string(game_.Pid()) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    return state == "T";
  };
  ASSERT_TRUE(WaitFor(stopped, 5000)) << "the game did not stop";
  ASSERT_TRUE(SetPrimary(moved));
  ASSERT_EQ(kill(game_.Pid(), SIGCONT), 0);
  EXPECT_TRUE(WaitFor([&] { return x_.Geometry(mole) == StandingMole(moved); }, 5000))
      << "the mole at " << Show(x_.Geometry(mole)) << ", not " << Show(StandingMole(moved));
}

}  // namespace
}  // namespace e2e
