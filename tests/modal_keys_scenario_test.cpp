// A key pressed in the right-click menu, the version dialog or the result box is the menu's,
// dialog's or box's: once it closes the game neither ends, nor starts a round, nor counts a hit
// for it. Keys held from before stay the game's, with its rules for held keys.
#include <algorithm>
#include <string>

#include "forms/forms.h"
#include "tests/game_fixture.h"

namespace {

using desktop::fake::DialogScript;
using desktop::fake::MenuScript;
using desktop::fake::WindowEvent;
using testing_support::GameTest;

// What is open when the key goes down; AtPrompt groups the two places where no round has begun,
// and the result box counts as part of a round.
enum class Where { MenuAtPrompt, MenuInRound, DialogAtPrompt, DialogInRound, ResultBox };
constexpr int kMolesDigit = -1;  // the top-row digit of the mole rising when the menu opens
// Measured from the press: a menu press 100 ms in is released by a tap at 140, before the menu
// closes at 400, while the long hold lasts to 1600 and outlives even the result box's 1500.
constexpr std::uint32_t kTap = 40, kHeldPastClose = 1500;

struct Case {
  const char* name;
  Where where;
  int vk;
  std::uint32_t holdMs;
  int alsoVk = 0;  // a second key that goes down and up with the first
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// GameTest already brings the test base class, so the parameter comes in through
// WithParamInterface rather than TestWithParam, which would add a second base.
class KeyInsideAMenuOrBox : public GameTest, public ::testing::WithParamInterface<Case> {
 protected:
  static bool AtPrompt(const Case& c) {
    return c.where == Where::MenuAtPrompt || c.where == Where::DialogAtPrompt;
  }
  // Counts in the event log rather than among live windows, so a window that has since been
  // destroyed still counts.
  int Created(const std::string& name) const {
    return static_cast<int>(std::count_if(
        fake_.Events().begin(), fake_.Events().end(),
        [&](const WindowEvent& e) { return e.name == name && e.kind == WindowEvent::Created; }));
  }
};

// Only schedules input up to RunProgram; the moment lambda then runs during the program, once the
// wanted state is reached, and places the key relative to that time. The checks come after the
// program has ended.
TEST_P(KeyInsideAMenuOrBox, NothingFollowsFromItAfterItCloses) {
  const Case c = GetParam();
  constexpr std::uint32_t kMenuOpenMs = 400, kDialogOpenMs = 600, kBoxOpenMs = 1500;
  // Filled in by the lambda while the program runs, so they hold real times only after RunProgram
  // returns.
  std::uint32_t keyAt = 0, escAt = 0;
  auto moment = [&] {
    const std::uint32_t m = fake_.Ms();
    const bool dialog = c.where == Where::DialogAtPrompt || c.where == Where::DialogInRound;
    // In the result box case the box is already open when this runs; the other cases have to open
    // their menu first.
    if (c.where != Where::ResultBox) {
      fake_.RightClickOn("frmMain", m);
      // The dialog is reached through the menu, which stays up for 50 ms and then picks the
      // version entry; the plain menu cases keep it up for the full kMenuOpenMs.
      fake_.ScriptMenu(dialog ? MenuScript{false, forms::kMenuVersion, 50}
                              : MenuScript{false, 0, static_cast<int>(kMenuOpenMs)});
      if (dialog) fake_.ScriptDialog(DialogScript{DialogScript::PressOk, kDialogOpenMs});
    }
    // The dialog opens only after the menu's 50 ms, so its key waits until 200, past the menu and
    // well inside the dialog's 600.
    keyAt = m + (dialog ? 200 : 100);
    // The mole's place is known only now, so the digit is worked out here and not in the case
    // table: with MolePos at 7 it is kVkDigit0 + 7.
    const int vk = c.vk == kMolesDigit ? game::kVkDigit0 + game::MolePos : c.vk;
    for (const int key : {vk, c.alsoVk}) {
      // An alsoVk left at its default of 0 means there is no second key.
      if (key == 0) continue;
      fake_.KeyDown(key, keyAt);
      fake_.KeyUp(key, keyAt + c.holdMs);
    }
    // Late enough to be a press of its own: the longest hold ends at 200 + 1500 = 1700 ms after
    // this moment, so at 4000 an Esc under test is long released. This one is meant to end the
    // program.
    escAt = m + 4000;
    fake_.Tap(game::kVkEscape, escAt);
  };
  if (AtPrompt(c)) {
    WhenTrue([&] { return fake_.Find("frmTalk") != nullptr && fake_.Find("frmTalk")->visible; },
             moment);
  } else {
    fake_.Tap(game::kVkReturn, 100);
    if (c.where == Where::ResultBox) {
      fake_.CloseBoxesAfter(kBoxOpenMs);
      WhenTrue([&] { return !fake_.Boxes().empty(); }, moment);
    } else {
      WhenTrue(
          [&] {
            // Waits for a mole that is rising and already more than two pixels above the line:
            // with Bottom() at 738, its top must be at 735 or higher up.
            const auto* mole = fake_.Find("frmBase");
            return game::GameState == "game" && game::MolePhase == 1 && mole != nullptr &&
                   mole->visible && mole->rect.top < Bottom() - 2;
          },
          moment);
    }
  }
  const std::uint32_t ended = RunProgram();

  // The key went down while the menu, dialog or box was open.
  switch (c.where) {
    case Where::MenuAtPrompt:
    case Where::MenuInRound:
      ASSERT_EQ(fake_.Menus().size(), 1u);
      // These bounds prove that the key landed while the menu was open; a press before or after it
      // would be the game's own and the checks below would say nothing. The other branches do the
      // same for the dialog and the box.
      ASSERT_LE(fake_.Menus()[0].ms, keyAt);
      ASSERT_LT(keyAt, fake_.Menus()[0].ms + kMenuOpenMs);
      break;
    case Where::DialogAtPrompt:
    case Where::DialogInRound:
      ASSERT_EQ(fake_.Dialogs().size(), 1u);
      ASSERT_LE(fake_.Dialogs()[0].ms, keyAt);
      ASSERT_LT(keyAt, fake_.Dialogs()[0].ms + kDialogOpenMs);
      // The scripted OK was used up, so it was the script and not the key under test that closed
      // the dialog.
      ASSERT_EQ(fake_.DialogScriptsLeft(), 0u);
      break;
    case Where::ResultBox:
      ASSERT_EQ(fake_.Boxes().size(), 1u);
      ASSERT_LE(fake_.Boxes()[0].ms, keyAt);
      ASSERT_LT(keyAt, fake_.Boxes()[0].ms + kBoxOpenMs);
      break;
  }
  EXPECT_GE(ended, escAt) << "the program ended before the Esc meant for it";
  // One frmSCO is created for each round: none may appear at the prompt, and in the other cases
  // only the one from the Enter at 100 ms, so a second would mean the key started a round.
  EXPECT_EQ(Created("frmSCO"), AtPrompt(c) ? 0 : 1) << "rounds started";
  EXPECT_EQ(game::HitCount, 0);
}

// The last argument turns each case's name into the test's name, so names must be unique and made
// of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyInsideAMenuOrBox,
    ::testing::Values(
        Case{"EscClosingTheMenuAtThePrompt", Where::MenuAtPrompt, game::kVkEscape, kTap},
        Case{"EscHeldPastTheMenuAtThePrompt", Where::MenuAtPrompt, game::kVkEscape, kHeldPastClose},
        Case{"EnterInTheMenuAtThePrompt", Where::MenuAtPrompt, game::kVkReturn, kTap},
        Case{"EnterHeldPastTheMenuAtThePrompt", Where::MenuAtPrompt, game::kVkReturn,
             kHeldPastClose},
        Case{"EscClosingTheMenuOnTheBar", Where::MenuInRound, game::kVkEscape, kTap},
        Case{"EscHeldPastTheMenuOnTheBar", Where::MenuInRound, game::kVkEscape, kHeldPastClose},
        Case{"TheMolesDigitInTheMenu", Where::MenuInRound, kMolesDigit, kTap},
        Case{"TheMolesDigitHeldPastTheMenu", Where::MenuInRound, kMolesDigit, kHeldPastClose},
        Case{"EscInTheVersionDialogAtThePrompt", Where::DialogAtPrompt, game::kVkEscape, kTap},
        Case{"EscHeldPastTheVersionDialog", Where::DialogAtPrompt, game::kVkEscape, kHeldPastClose},
        Case{"EnterInTheVersionDialogAtThePrompt", Where::DialogAtPrompt, game::kVkReturn, kTap},
        Case{"EscInTheVersionDialogDuringARound", Where::DialogInRound, game::kVkEscape, kTap},
        Case{"TheMolesDigitInTheVersionDialog", Where::DialogInRound, kMolesDigit, kTap},
        Case{"EscInTheResultBox", Where::ResultBox, game::kVkEscape, kTap},
        Case{"EscHeldPastTheResultBox", Where::ResultBox, game::kVkEscape, kHeldPastClose},
        Case{"EnterAndEscTogetherInTheResultBox", Where::ResultBox, game::kVkReturn, kHeldPastClose,
             game::kVkEscape}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A key held from before the result box and through its close is still waited out by the
// prompt, and a digit held from before the menu still holds the game until it is released.
TEST_F(GameTest, KeysHeldFromBeforeAMenuOrBoxKeepTheirRules) {
  fake_.Tap(game::kVkReturn, 100);
  fake_.CloseBoxesAfter(500);
  std::uint32_t boxAt = 0, digitUp = 0, menuAt = 0;
  WhenTrue(
      [] { return game::GameState == "game" && game::MolePhase == 1 && game::MolesLeft == 25; },
      [&] {
        // The digit goes down 50 ms before the right click, which makes it a key held from before
        // the menu.
        menuAt = fake_.Ms() + 50;
        // A digit that is never the mole's own; the remainder wraps 9 round to 0.
        const int wrong = game::kVkDigit0 + (game::MolePos + 1) % 10;
        fake_.KeyDown(wrong, fake_.Ms());
        fake_.RightClickOn("frmMain", menuAt);
        fake_.ScriptMenu(MenuScript{false, 0, 300});
        // The menu is gone about 350 ms after the press, so the digit stays held for more than
        // three seconds of play.
        digitUp = fake_.Ms() + 4000;
        fake_.KeyUp(wrong, digitUp);
      });
  // With one mole left the box has not opened yet, so this Enter is also held from before.
  WhenTrue([] { return game::GameState == "game" && game::MolesLeft == 1; },
           [&] { fake_.KeyDown(game::kVkReturn, fake_.Ms()); });
  WhenTrue([&] { return !fake_.Boxes().empty(); },
           [&] {
             // The box closes after 500 ms, so Enter is held well past that until 2000. The fresh
             // tap at 3000 should start the second round, and the Esc at 5000 ends the program
             // during it.
             boxAt = fake_.Ms();
             fake_.KeyUp(game::kVkReturn, boxAt + 2000);
             fake_.Tap(game::kVkReturn, boxAt + 3000);
             fake_.Tap(game::kVkEscape, boxAt + 5000);
           });
  RunProgram();

  ASSERT_EQ(fake_.Menus().size(), 1u);
  ASSERT_GE(fake_.Menus()[0].ms, menuAt);
  // The first mole goes down and the next waits below the line until the digit is released.
  bool roseWhileHeld = false, roseAfter = false;
  for (const auto& e : MovesOf("frmBase")) {
    const bool up = e.rect.top < Bottom();
    // The 2000 ms give the menu time to close and the first mole time to go down; from then until
    // the release no mole may stand above the line.
    if (up && e.ms > menuAt + 2000 && e.ms < digitUp) roseWhileHeld = true;
    if (up && e.ms >= digitUp) roseAfter = true;
  }
  EXPECT_FALSE(roseWhileHeld);
  EXPECT_TRUE(roseAfter);

  ASSERT_EQ(fake_.Boxes().size(), 1u);
  std::vector<std::uint32_t> balloonsGone;
  for (const auto& e : fake_.Events()) {
    if (e.name == "frmTalk" && e.kind == WindowEvent::Destroyed) balloonsGone.push_back(e.ms);
  }
  // The balloon goes when a round starts: first for the Enter at 100 ms, then for the one after
  // the box. The second must match the fresh tap to within 20 ms.
  ASSERT_EQ(balloonsGone.size(), 2u);
  EXPECT_GE(balloonsGone[1], boxAt + 3000) << "the held Enter started a round";
  EXPECT_LT(balloonsGone[1], boxAt + 3020);
}

}  // namespace
