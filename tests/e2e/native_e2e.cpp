// The native Wayland front end on wlroots desktops without X (tests/e2e/on_wlroots.sh), run as a
// player runs it: `taskmole`, unforced, chooses it. What the screen shows, read through grim;
// the menus and boxes through the game's trace; the task list as waybar's wlr/taskbar reads
// it; the terminal that had the keyboard at the start, which must get none of the game's keys.
#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "forms/pictures.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/game_process.h"
#include "tests/e2e/wayland_desktop.h"

namespace e2e {
namespace {

constexpr const char* kMenu = "menu\tハイスコア | - | バージョン情報 | - | 終了";
constexpr const char* kPerfect =
    "box\ttaskmole\t1位にランクされました！！！\\n\\n今回の得点は 100 点でした。";

class Native : public ::testing::Test {
 protected:
  void SetUp() override {
    auto found = WaylandDesktop::FromEnvironment();
    if (!found) GTEST_SKIP() << "not on a desktop of tests/e2e/on_wlroots.sh or on_kde.sh --native";
    desk_ = std::move(*found);
    if (!game_.CopyBeside("taskmole-wayland")) {
      std::printf("skipped: taskmole-wayland is not built\n");
      GTEST_SKIP() << "taskmole-wayland is not built";
    }
    if (!game_.CopyBeside("taskmole-x11")) {
      std::printf("skipped: no chooser yet (no taskmole-x11 beside taskmole)\n");
      GTEST_SKIP() << "the chooser is not built: taskmole is still the X11 program";
    }
    typedBefore_ = desk_->TerminalInput();
    game_.CaptureErrors();
    game_.SetEnvironment("DISPLAY", std::nullopt);  // the game must not need X
    if (!desk_->GameDisplay().empty())
      game_.SetEnvironment("WAYLAND_DISPLAY", desk_->GameDisplay());
    game_.SetEnvironment("TASKMOLE_FRONT_END", desk_->Row().frontEndForced
                                                   ? std::optional<std::string>("wayland")
                                                   : std::nullopt);
  }

  void TearDown() override {
    if (desk_) {
      EXPECT_EQ(desk_->TerminalInput(), typedBefore_ + typedByTest_)
          << "the terminal got keys that the player gave the game";
    }
  }

  bool WaitFor(const std::function<bool()>& done, int maxMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Scaled(maxMs));
    for (;;) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool HasTrace(const std::string& line) {
    for (const std::string& l : game_.Trace())
      if (l == line) return true;
    return false;
  }
  int CountTrace(const std::string& prefix) {
    int n = 0;
    for (const std::string& l : game_.Trace())
      n += l.rfind(prefix, 0) == 0;
    return n;
  }

  Rect MoleAtPrompt() const {
    const int bottom = desk_->Bottom();
    return {kMoleLeft, bottom - kMoleHeight, kMoleLeft + kMoleWidth, bottom};
  }
  // Pixels of the mole's place that are not what the prompt shows there: the picture inside
  // its outline, the desktop beneath outside it.
  int WrongAtPrompt() {
    const Rect m = MoleAtPrompt();
    const QImage shown = desk_->Grab(m);
    if (shown.isNull()) return -1;
    const Region shape = ShapeOf(0);
    const desktop::Picture& picture = forms::ShapePicture(0);
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        const unsigned want =
            shape.Contains(x, y) ? picture.At(x, y) & 0xFFFFFF : Beneath(m.left + x, m.top + y);
        wrong += (shown.pixel(x, y) & 0xFFFFFF) != want;
      }
    }
    return wrong;
  }
  // A point inside the mole's outline, in screen pixels: its eye holes let clicks through.
  std::pair<int, int> OnTheMole() const {
    const Region shape = ShapeOf(0);
    const Rect m = MoleAtPrompt();
    for (int y = kMoleHeight / 2; y < kMoleHeight; ++y)
      for (int x = kMoleWidth / 2; x < kMoleWidth; ++x)
        if (shape.Contains(x, y)) return {m.left + x, m.top + y};
    return {m.left + kMoleWidth / 2, m.top + kMoleHeight / 2};
  }
  QImage Screen() { return desk_->Grab(desk_->Screen()); }
  // The screen but for its top rows, where the terminal shows whether it has the keyboard (its
  // title bar, its cursor): what the game, its menus and boxes are seen on.
  QImage GameArea() { return desk_->Grab({0, 100, 1024, 768}); }
  static void Shot(const QImage& shown, const std::string& name) {
    QDir().mkpath(QString::fromStdString(ShotFolder()));
    shown.save(QString::fromStdString(ShotFolder() + "/" + name + ".png"));
  }

  // What the desktop showed there before the game started: the terminal, the bar, the backdrop.
  unsigned Beneath(int x, int y) const { return beneath_.pixel(x, y) & 0xFFFFFF; }

  void StartAtPrompt() {
    beneath_ = Screen();
    ASSERT_FALSE(beneath_.isNull()) << "no picture of the screen";
    game_.Start();
    if (!WaitFor([&] { return WrongAtPrompt() == 0 || !game_.Running(); }, 10000)) {
      Shot(Screen(), "native-no-prompt");
      FAIL() << WrongAtPrompt() << " pixels of the mole are not the prompt's, on the line "
             << desk_->Bottom() << " (native-no-prompt.png)";
    }
    ASSERT_TRUE(game_.Running()) << "the game ended at its start";
    prompt_ = GameArea();
  }
  bool BackAtPrompt(int maxMs = 5000) {
    return WaitFor([&] { return GameArea() == prompt_; }, maxMs);
  }

  // Nothing of the game in the task list (nor, on sway, in its tree): only the terminal.
  void ExpectNoGameInTaskLists(const char* when) {
    const auto list = desk_->TaskList();
    ASSERT_TRUE(list.has_value()) << "the task list could not be read " << when;
    for (const TaskEntry& e : *list) {
      const bool game = e.pid == game_.Pid() || !desk_->IsTerminal(e);
      EXPECT_FALSE(game) << "in the task list " << when << ": " << e.pid << " " << e.appId << " "
                         << e.title;
    }
    if (const auto views = desk_->SwayViews()) {
      for (const std::string& v : *views) {
        const bool game = v.find("taskmole") != std::string::npos &&
                          v.find("taskmole-e2e-terminal") == std::string::npos;
        EXPECT_FALSE(game) << "in sway's tree " << when << ": " << v;
        EXPECT_EQ(v.find(kVersionTitle), std::string::npos) << "in sway's tree " << when;
      }
    }
  }
  void RightClickTheMole() {
    const auto [x, y] = OnTheMole();
    ASSERT_TRUE(desk_->Click(x, y, 3));
  }

  std::optional<WaylandDesktop> desk_;
  GameProcess game_;
  QImage beneath_;           // the whole screen before the game started
  QImage prompt_;            // the game's area of the screen at the prompt
  std::string typedBefore_;  // what the terminal had got before the test (the run's tests share it)
  std::string typedByTest_;  // what the test itself typed into the terminal
};

TEST_F(Native, ThePromptRestsOnTheBarsEdge) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const Rect m = MoleAtPrompt();
  // The row below the mole is the bar's top row; with the bar at the top, the screen ends there.
  // (Plasma's panel is of many colours: there its top edge is where KWin says the work area ends.)
  if (!desk_->BarAtTop() && desk_->Row().barOneColour) {
    const QImage below = desk_->Grab({m.left, m.bottom, m.right, m.bottom + 1});
    for (int x = 0; x < below.width(); ++x)
      EXPECT_EQ(below.pixel(x, 0) & 0xFFFFFF, WaylandDesktop::kBar) << "under the mole at " << x;
  } else if (desk_->BarAtTop()) {
    EXPECT_EQ(m.bottom, desk_->Screen().bottom);
  }
  // The balloon stands on the mole's top edge, from its right edge, 18 pixels high.
  const QImage above = desk_->Grab({m.right, m.top - 19, m.right + 40, m.top});
  int balloon = 0, over = 0;
  for (int x = 0; x < above.width(); ++x) {
    for (int y = 1; y < above.height(); ++y)
      balloon += (above.pixel(x, y) & 0xFFFFFF) != Beneath(m.right + x, m.top - 19 + y);
    over += (above.pixel(x, 0) & 0xFFFFFF) != Beneath(m.right + x, m.top - 19);
  }
  EXPECT_GT(balloon, 18 * 40 / 2) << "no balloon on the mole's top edge";
  EXPECT_EQ(over, 0) << "the balloon is higher than 18 pixels";
  Shot(Screen(), "native-prompt");
  ExpectNoGameInTaskLists("at the prompt");
}

TEST_F(Native, EscAtThePromptEndsIt) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_TRUE(desk_->Tap("Escape"));
  EXPECT_EQ(game_.WaitForExit(Scaled(10000)), std::optional<int>(0));
}

TEST_F(Native, TheMenuOpensOnARightClickAndClosesOnEsc) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_NO_FATAL_FAILURE(RightClickTheMole());
  ASSERT_TRUE(WaitFor([&] { return HasTrace(kMenu); }, 5000)) << "no menu";
  EXPECT_TRUE(WaitFor([&] { return GameArea() != prompt_; }, 5000)) << "the menu is not shown";
  Shot(Screen(), "native-menu");
  ExpectNoGameInTaskLists("with the menu open");
  ASSERT_TRUE(desk_->Tap("Escape"));
  EXPECT_TRUE(BackAtPrompt()) << "Esc does not close the menu";
  EXPECT_TRUE(game_.Running()) << "the menu's Esc reached the game";
  EXPECT_EQ(CountTrace("chose\t"), 0);
}

TEST_F(Native, TheVersionDialogOpensFromTheMenuAndCloses) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_NO_FATAL_FAILURE(RightClickTheMole());
  ASSERT_TRUE(WaitFor([&] { return HasTrace(kMenu); }, 5000)) << "no menu";
  // The first Down lights the first item; separators are passed over.
  for (const char* key : {"Down", "Down", "Return"})
    ASSERT_TRUE(desk_->Tap(key));
  ASSERT_TRUE(WaitFor([&] { return HasTrace("chose\tバージョン情報"); }, 5000))
      << ::testing::PrintToString(game_.Trace());
  EXPECT_TRUE(WaitFor([&] { return GameArea() != prompt_; }, 5000)) << "no dialog shows";
  Shot(Screen(), "native-version");
  ExpectNoGameInTaskLists("with the version dialog open");
  ASSERT_TRUE(desk_->Tap("Return"));
  EXPECT_TRUE(BackAtPrompt()) << "Enter does not close the version dialog";
  EXPECT_TRUE(game_.Running());
}

// Follows a round by its pixels: the strip the moles rise in, where only the digit bar shows
// when no mole is up (a mole may stand in front of the bar or behind it).
class RoundWatch {
 public:
  RoundWatch(const WaylandDesktop& desk, const QImage& beneath)
      : desk_(desk),
        beneath_(beneath),
        bottom_(desk.Bottom()),
        strip_{kBarLeft, bottom_ - kMoleHeight, kBarLeft + kBarWidth, bottom_},
        bar_(ShapeOf(2)) {}
  // The row a mole's first pixel is on at its full height.
  int FullTop() const { return bottom_ - kMoleHeight + ShapeOf(0).Bounds().top; }
  // Whether the strip shows the bar and nothing else: the start mole has slid away.
  bool OnlyTheBar() {
    if (!digits_) digits_ = DigitColour();
    return digits_ && Look().first == -1 && BarShown();
  }
  // The mole that shows now: its place (0 to 9) and its top row, or place -1 for none.
  std::pair<int, int> Look() const {
    const QImage shown = desk_.Grab(strip_);
    if (shown.isNull()) return {-1, bottom_};
    // Only where a mole can stand, and never inside the bar's own outline, whose digits the
    // game may light as it likes.
    for (int y = 0; y < shown.height(); ++y) {
      const int barY = y - (kMoleHeight - kBarHeight);
      for (int x = 0; x < shown.width(); ++x) {
        const int fromFirst = x + kBarLeft - kFirstMoleX;
        if (fromFirst < 0 || fromFirst % kMoleSpacing >= kMoleWidth) continue;
        if (barY >= 0 && bar_.Contains(x, barY)) continue;
        if ((shown.pixel(x, y) & 0xFFFFFF) != Beneath(x, y))
          return {std::min(fromFirst / kMoleSpacing, 9), strip_.top + y};
      }
    }
    return {-1, bottom_};
  }

 private:
  // What the strip shows with no mole: the bar's picture inside its outline, else the desktop.
  unsigned Beneath(int x, int y) const {
    const int barY = y - (kMoleHeight - kBarHeight);
    if (barY >= 0 && bar_.Contains(x, barY)) return digits_.value_or(0);
    return beneath_.pixel(strip_.left + x, strip_.top + y) & 0xFFFFFF;
  }
  bool BarShown() const { return BarSeen().empty(); }
  // The colour the game draws the bar's digits in, inside its outline: the one most of the
  // outline shows (a mole may stand in front of some of it); nullopt before the bar shows.
  std::optional<unsigned> DigitColour() const {
    const QImage bar = desk_.Grab({kBarLeft, bottom_ - kBarHeight, kBarLeft + kBarWidth, bottom_});
    if (bar.isNull()) return std::nullopt;
    std::map<unsigned, int> seen;
    int all = 0;
    for (int y = 0; y < bar.height(); ++y) {
      for (int x = 0; x < bar.width(); ++x) {
        if (!bar_.Contains(x, y)) continue;
        ++seen[bar.pixel(x, y) & 0xFFFFFF];
        ++all;
      }
    }
    const auto most = std::max_element(seen.begin(), seen.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    const unsigned under = beneath_.pixel(kBarLeft, bottom_ - 1) & 0xFFFFFF;
    if (most == seen.end() || most->second * 10 < all * 9 || most->first == under)
      return std::nullopt;
    return most->first;
  }

 public:
  // What differs from the bar's picture inside its outline, for messages: "" when nothing.
  std::string BarSeen() const {
    const QImage bar = desk_.Grab({kBarLeft, bottom_ - kBarHeight, kBarLeft + kBarWidth, bottom_});
    if (bar.isNull()) return "no picture";
    int wrong = 0;
    std::string first;
    for (int y = 0; y < bar.height(); ++y) {
      for (int x = 0; x < bar.width(); ++x) {
        const unsigned shown = bar.pixel(x, y) & 0xFFFFFF;
        const unsigned want = digits_.value_or(0);
        if (!bar_.Contains(x, y) || shown == want) continue;
        if (wrong++ == 0) {
          char text[64];
          std::snprintf(text, sizeof text, " (first at %d,%d: %06x for %06x)", x, y, shown, want);
          first = text;
        }
      }
    }
    return wrong == 0 ? "" : std::to_string(wrong) + " pixels of the bar wrong" + first;
  }

 private:
  const WaylandDesktop& desk_;
  const QImage& beneath_;
  std::optional<unsigned> digits_;
  int bottom_;
  Rect strip_;
  Region bar_;
};

struct NativeRound {
  int seen = 0;     // moles seen rising
  int pressed = 0;  // of them, pressed while the harness still saw them rise after the press
  int late = 0;     // pressed once the harness saw them already at full height or sinking
};

TEST_F(Native, AWholeRoundTwentyFiveOfTwentyFive) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  RoundWatch watch(*desk_, beneath_);
  const int full = watch.FullTop();
  // Played again, three rounds at most, only while the harness's own pictures prove it pressed
  // a mole late or never saw one rise: a picture and a key each take a while.
  NativeRound round;
  for (int played = 0; played < 3; ++played) {
    const int boxes = CountTrace("box\t");
    ASSERT_TRUE(desk_->Tap("Return"));
    // The start mole slides down through the strip first, then the bar shows.
    ASSERT_TRUE(WaitFor([&] { return watch.OnlyTheBar(); }, 10000))
        << "no digit bar alone: " << watch.BarSeen() << "; a mole at " << watch.Look().first;
    round = NativeRound{};
    // The last mole counted: its place, the top it was last seen at, and whether it has gone
    // since. One seen again at its place no lower than it went is the same mole (a picture
    // taken while the compositor had nothing of it); lower, a new one rising there.
    int place = -1, lastTop = desk_->Bottom();
    bool pressed = false, gone = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Scaled(180000));
    while (CountTrace("box\t") == boxes && std::chrono::steady_clock::now() < until) {
      const auto [at, top] = watch.Look();
      if (at < 0) {
        gone = true;
        continue;
      }
      // A hit mole stands still at its full height and then goes at once: lower than that by
      // more than a pass or two, with no picture of the place empty between, is the next mole.
      const bool afterHit = lastTop <= full + 1 && top > lastTop + 2;
      if (at != place || (gone && top > lastTop) || afterHit) {  // a new mole
        ++round.seen;
        place = at;
        pressed = false;
        lastTop = desk_->Bottom();
      }
      gone = false;
      if (!pressed) {
        pressed = true;
        if (top <= full || top > lastTop) {
          ++round.late;  // at its full height or sinking before the harness pressed
        } else {
          ASSERT_TRUE(desk_->Tap(std::to_string(at)));
          // The key was answered once the compositor took it: a mole still lower than full
          // height and no lower than before then was pressed while it rose.
          const auto [again, after] = watch.Look();
          if (again == at && after > full && after <= top) {
            ++round.pressed;
          } else if (again == at && after == full) {
            ++round.pressed;  // at full height at once: the hit, or its turn; the box tells
          } else {
            ++round.late;
          }
        }
      }
      lastTop = top;
    }
    ASSERT_GT(CountTrace("box\t"), boxes) << "the round did not end";
    std::printf("native round: %d moles seen, %d pressed in time, %d late\n", round.seen,
                round.pressed, round.late);
    if (HasTrace(kPerfect) || (round.late == 0 && round.seen == 25)) break;
    std::printf("retry: the harness saw %d of 25 moles rise and pressed %d of them late\n",
                round.seen, round.late);
    ASSERT_TRUE(desk_->Tap("Return"));  // the result box
    ASSERT_TRUE(BackAtPrompt()) << "the prompt does not come back after the result box";
  }
  EXPECT_TRUE(HasTrace(kPerfect)) << ::testing::PrintToString(game_.Trace());
  EXPECT_EQ(round.seen, 25);
  EXPECT_TRUE(WaitFor([&] { return GameArea() != prompt_; }, 5000)) << "no result box shows";
  Shot(Screen(), "native-result");
  ExpectNoGameInTaskLists("with the result box open");
  ASSERT_TRUE(desk_->Tap("Return"));
  EXPECT_TRUE(BackAtPrompt(10000)) << "Enter does not close the result box";
  EXPECT_TRUE(game_.Running());
}

TEST_F(Native, ATerminalClickedKeepsTheKeyboardAndAClickOnTheMoleTakesItBack) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const auto [tx, ty] = desk_->TerminalPoint();
  ASSERT_TRUE(desk_->Click(tx, ty, 1));
  ASSERT_TRUE(WaitFor([&] { return desk_->TerminalActive(); }, 5000))
      << "the terminal is not active after a click into it";
  ASSERT_TRUE(desk_->Tap("x"));
  typedByTest_ = "x";
  EXPECT_TRUE(WaitFor([&] { return desk_->TerminalInput() == typedBefore_ + "x"; }, 5000))
      << "a key typed after a click into the terminal did not reach it";
  ASSERT_TRUE(desk_->Tap("Escape"));
  typedByTest_ += "\x1b";
  EXPECT_TRUE(WaitFor([&] { return desk_->TerminalInput() == typedBefore_ + typedByTest_; }, 5000));
  EXPECT_TRUE(game_.Running()) << "the game heard the Esc typed into the terminal";
  const auto [x, y] = OnTheMole();
  ASSERT_TRUE(desk_->Click(x, y, 1));
  // Back on the game, Esc ends it; it may take a moment for the keyboard to come.
  ASSERT_TRUE(desk_->Tap("Escape"));
  EXPECT_EQ(game_.WaitForExit(Scaled(10000)), std::optional<int>(0))
      << "a click on the mole did not give the game the keyboard back";
}

}  // namespace
}  // namespace e2e
