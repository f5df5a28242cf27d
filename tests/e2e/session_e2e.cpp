// What only a desktop session on Wayland shows (tests/e2e/on_gnome.sh ...): the game, an X
// program under XWayland, takes the keyboard from the Wayland app that held it when it started
// (or from no window, as when started from a launcher), keeps it through its menu, dialog and box,
// stays out of the shell's Alt-Tab list, and leaves the keyboard where the player clicks. Keys and
// clicks go through the compositor as a player's do; the shell itself says where the keyboard is.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "score/file_lock.h"
#include "tests/e2e/e2e_fixture.h"

// Xlib's macros last, after the headers they would break.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace e2e {
namespace {

constexpr int kDialogWidth = 263, kDialogHeight = 75;
constexpr const char* kTable = "[Data]\nHISCORE1=80,,2026/01/02 03:04:05\n";

class Session : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (!ShellFocus() || !AppInput()) GTEST_SKIP() << "not under a Wayland session's shell";
  }

  // The Wayland app has the keyboard, as when a player starts the game from a terminal.
  void AppHoldsTheKeyboard() {
    const auto onApp = [] {
      const auto focus = ShellFocus();
      return focus && focus->pid != 0 && focus->title == "taskmole-foot";
    };
    if (!onApp()) ClickIntoApp();
    ASSERT_TRUE(WaitFor(onApp, 5000)) << ShellFocusName();
  }

  void ExpectTheGameHasTheKeyboard(const char* when) {
    EXPECT_TRUE(WaitFor([&] { return GameHasKeyboard(); }, 5000))
        << when << ": " << ShellFocusName();
  }

  void ExpectNoneOfTheGameInTheTabList(const char* when) {
    const auto game = GameInTabList();
    EXPECT_TRUE(game.empty()) << when << ": " << Describe(game);
  }

  // Of the game, the shell's overview shows nothing but the dialog or box open (`open`), titled
  // as the game titles it; where the session tells, every window of the game is on every
  // desktop.
  void ExpectOnlyInTheOverview(const char* open, const char* when) {
    if (const auto shown = ShellOverview()) {
      for (const ShellWindow& w : *shown) {
        if (!IsGameWindow(w)) continue;
        EXPECT_TRUE(open != nullptr && w.title == open)
            << when << ": the overview shows the game's " << w.pid << " \"" << w.title << "\"";
      }
    }
    if (const auto pinned = ShellPinned()) {
      for (const ShellWindow& w : *pinned)
        EXPECT_FALSE(IsGameWindow(w))
            << when << ": \"" << w.title << "\" of the game is on one desktop only";
    }
  }

  void LeftClickOnTheMole() {
    const XWindow mole = *x_.FindOne("frmMain");
    const Rect r = x_.Geometry(mole);
    const Rect body = AsRegion(x_.Shape(mole)).Bounds();
    // The middle of its body, below the eyes: inside the outline.
    x_.Click(1, r.left + (body.left + body.right) / 2, r.top + (body.top + body.bottom) * 2 / 3);
  }

  // The app clicked into has the keyboard and keeps it: the Enter typed next goes to the app,
  // not to the game, which stays at the prompt.
  void ExpectTheAppKeepsTheKeyboard(const char* when) {
    ASSERT_TRUE(
        WaitFor([] { return ShellFocus() && ShellFocus()->title == "taskmole-foot"; }, 5000))
        << when << ": the click did not give the app the keyboard (" << ShellFocusName() << ")";
    const std::string typedBefore = *AppInput();
    x_.Tap(XK_Return, 30);
    EXPECT_TRUE(WaitFor([&] { return *AppInput() == typedBefore + "\r"; }, 5000))
        << when << ": the Enter typed into the app did not reach it (" << ShellFocusName() << ")";
    EXPECT_FALSE(GameHasKeyboard()) << when << ": the game took the keyboard back";
    EXPECT_TRUE(AtPrompt()) << when << ": the Enter typed into the app started a round";
  }

  void GiveTheGameTheKeyboard(const char* when) {
    LeftClickOnTheMole();
    ASSERT_TRUE(WaitFor([&] { return GameHasKeyboard(); }, 5000))
        << when << ": a click on the mole gave the game no keyboard (" << ShellFocusName() << ")";
  }

  // A left click on the largest piece of the main window's outline: the mole at the prompt,
  // the digit bar from a round on.
  void LeftClickOnTheGame() {
    const XWindow main = *x_.FindOne("frmMain");
    const Rect r = x_.Geometry(main);
    const std::vector<Rect> shape = x_.Shape(main);
    ASSERT_FALSE(shape.empty());
    const Rect& piece = *std::max_element(shape.begin(), shape.end(), [](auto& a, auto& b) {
      return (a.right - a.left) * (a.bottom - a.top) < (b.right - b.left) * (b.bottom - b.top);
    });
    x_.Click(1, r.left + (piece.left + piece.right) / 2, r.top + (piece.top + piece.bottom) / 2);
  }

  void AltF4() {
    x_.KeyDown(XK_Alt_L);
    x_.Tap(XK_F4, 30);
    x_.KeyUp(XK_Alt_L);
  }

  // The managed window of one pixel by which the game has the keyboard.
  std::optional<XWindow> KeyboardWindow() {
    for (XWindow w : x_.FindViewable("taskmole keyboard")) {
      const Rect r = x_.Geometry(w);
      if (r.right - r.left == 1 && r.bottom - r.top == 1) return w;
    }
    return std::nullopt;
  }

  // Every key of a whole game reaches the game: at the prompt, after the menu (closed by Esc),
  // after the version dialog, through a round, at the result box and after it; Esc at the
  // prompt ends it. The app beside it gets none of them.
  void PlayEveryKeyToTheEnd() {
    const std::string typedBefore = *AppInput();
    ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
    ExpectTheGameHasTheKeyboard("at the prompt");
    ExpectNoneOfTheGameInTheTabList("at the prompt");
    ExpectOnlyInTheOverview(nullptr, "at the prompt");

    // The menu closes on Esc, and the keyboard stays with the game.
    ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
    ASSERT_NO_FATAL_FAILURE(PressInMenu(XK_Down));
    EXPECT_TRUE(TapUntil(XK_Escape, [&] { return !MenuWindow(); })) << "Esc leaves the menu open";
    EXPECT_TRUE(game_.Running()) << "the Esc that closed the menu reached the prompt";
    ExpectTheGameHasTheKeyboard("after the menu");

    const XWindow dialog = OpenVersionDialog();
    ASSERT_NE(dialog, 0u) << "no version dialog";
    ASSERT_TRUE(WaitForDrawn(dialog));
    ExpectNoneOfTheGameInTheTabList("with the version dialog open");
    ExpectOnlyInTheOverview(kVersionTitle, "with the version dialog open");
    const Rect d = ClientArea(dialog, kDialogWidth, kDialogHeight);
    x_.Click(1, d.left + 231, d.top + 43);  // OK
    ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000)) << "the dialog stays";
    ExpectTheGameHasTheKeyboard("after the version dialog");

    // Enter starts a round after the dialog, digits hit the rising moles.
    ASSERT_NO_FATAL_FAILURE(StartRound());
    const Round round = PlayRound(3);
    EXPECT_EQ(round.hitsSeen, round.hitsSent) << "digits typed with the game focused were lost";
    EXPECT_GE(round.hitsSent, 2);
    ASSERT_TRUE(WaitForBoxText(WaitForWindow("taskmole", 5000))) << "no result box";
    ExpectTheGameHasTheKeyboard("with the result box open");
    ExpectNoneOfTheGameInTheTabList("with the result box open");
    ExpectOnlyInTheOverview("taskmole", "with the result box open");
    ASSERT_NO_FATAL_FAILURE(CloseResultBox());
    ExpectTheGameHasTheKeyboard("after the result box");

    // Esc at the prompt ends the program.
    EXPECT_EQ(EscUntilExit(Scaled(3000)), 0) << "Esc at the prompt";
    EXPECT_EQ(*AppInput(), typedBefore) << "the app got keys typed for the game";
  }
};

TEST_F(Session, EveryKeyReachesTheGameAndNoneTheApp) {
  ASSERT_NO_FATAL_FAILURE(AppHoldsTheKeyboard());
  PlayEveryKeyToTheEnd();
}

TEST_F(Session, AClickIntoTheAppKeepsTheKeyboardThereAClickOnTheMoleGivesItBack) {
  ASSERT_NO_FATAL_FAILURE(AppHoldsTheKeyboard());
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ExpectTheGameHasTheKeyboard("at the start");

  ClickIntoApp();
  ASSERT_TRUE(WaitFor([&] { return !GameHasKeyboard(); }, 5000)) << ShellFocusName();
  const std::string typedBefore = *AppInput();
  const int keysBefore = CountTrace("key\t");
  x_.Tap(XK_Return, 30);
  EXPECT_TRUE(WaitFor([&] { return *AppInput() == typedBefore + "\r"; }, 5000))
      << "the app did not get the Enter typed into it: " << *AppInput();
  EXPECT_FALSE(GameHasKeyboard()) << "the game took the keyboard back by itself";
  EXPECT_EQ(CountTrace("key\t"), keysBefore) << "the game heard a key typed into the app";
  EXPECT_TRUE(AtPrompt()) << "the Enter typed into the app started a round";

  LeftClickOnTheMole();
  ExpectTheGameHasTheKeyboard("after a click on the mole");
  ASSERT_NO_FATAL_FAILURE(StartRound());
  EXPECT_EQ(*AppInput(), typedBefore + "\r") << "the app got the Enter typed for the game";
}

// The shell takes a key's press and hands the game only its release: a popup of the shell's own
// (E2E_SHELL_POPUP: GNOME's overview, opened by Super) takes the keyboard, and the Esc that
// closes it goes down there and comes up with the game's window focused again. A release alone
// is no press: the game goes on, at the prompt and in a round.
TEST_F(Session, AKeyWhosePressTheShellTookIsNoKeyOfTheGame) {
  const char* popup = std::getenv("E2E_SHELL_POPUP");
  const char* key = std::getenv("E2E_SHELL_POPUP_KEY");
  if (popup == nullptr || key == nullptr) GTEST_SKIP() << "no popup of the shell's own named";
  const auto shown = [popup] { return std::system(popup) == 0; };
  ASSERT_NO_FATAL_FAILURE(AppHoldsTheKeyboard());
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ExpectTheGameHasTheKeyboard("at the prompt");
  for (const bool inRound : {false, true}) {
    const char* where = inRound ? "in a round" : "at the prompt";
    if (inRound) {
      ASSERT_NO_FATAL_FAILURE(StartRound());
      ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000)) << "no plate";
    }
    const std::string esc = std::to_string(KeycodeNow(XK_Escape));
    bool lone = false;
    std::string keys;
    // The case itself: Esc's release reached the game, its press did not. Where the shell kept
    // both (no key of the Esc reached the game at all, which the trace shows), the moment was
    // the shell's, not the game's: the popup is opened again, three times at most.
    for (int tries = 1; tries <= 3 && !lone; ++tries) {
      const int keysBefore = CountTrace("key\t");
      x_.Tap(XStringToKeysym(key), 30);
      ASSERT_TRUE(WaitFor(shown, 5000)) << where << ": " << key << " opened nothing";
      x_.Tap(XK_Escape, 30);
      ASSERT_TRUE(WaitFor([&] { return !shown(); }, 5000)) << where << ": Esc left it open";
      ExpectTheGameHasTheKeyboard(where);
      lone = WaitFor(
          [&] {
            keys = " " + TraceAfter("key\t", keysBefore) + " ";
            return keys.find(" -" + esc + " ") != std::string::npos &&
                   keys.find(" +" + esc + " ") == std::string::npos;
          },
          3000);
      EXPECT_TRUE(game_.Running())
          << where << ": the Esc whose press the shell took ended the game";
      if (!game_.Running()) return;
      if (lone || keys != "  ") break;
      std::printf(
          "retry: %s: no key of the Esc reached the game (the shell kept both); opened again\n",
          where);
    }
    EXPECT_TRUE(lone) << where << ": not the case of a lone release; keys:" << keys;
    if (inRound) {
      EXPECT_TRUE(x_.FindOne("frmSCO").has_value()) << "the round ended";
    } else {
      EXPECT_TRUE(AtPrompt()) << "the prompt went";
    }
  }
}

// Right after the menu, the version dialog or the result box closed, a click into the app is
// the player's choice, and the game takes nothing back: neither after a menu closed by Esc nor
// after one that the click into the app closed itself, nor on a second click soon after.
TEST_F(Session, AClickIntoTheAppRightAfterAMenuDialogOrBoxKeepsTheKeyboardThere) {
  ASSERT_NO_FATAL_FAILURE(AppHoldsTheKeyboard());
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());

  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  ASSERT_NO_FATAL_FAILURE(PressInMenu(XK_Down));
  ASSERT_TRUE(TapUntil(XK_Escape, [&] { return !MenuWindow(); })) << "Esc leaves the menu open";
  ExpectTheGameHasTheKeyboard("after the menu");
  ClickIntoApp();
  ASSERT_NO_FATAL_FAILURE(ExpectTheAppKeepsTheKeyboard("clicked into after the menu"));

  ASSERT_NO_FATAL_FAILURE(GiveTheGameTheKeyboard("after the menu"));
  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  ASSERT_NO_FATAL_FAILURE(PressInMenu(XK_Down));
  // The click on the app closes the menu, as a click beside a menu does (it reaches no window
  // under it); the second one, soon after, gives the app the keyboard.
  ClickIntoApp();
  ASSERT_TRUE(WaitFor([&] { return !MenuWindow(); }, 3000)) << "a click into the app left the menu";
  ClickIntoApp();
  ASSERT_NO_FATAL_FAILURE(
      ExpectTheAppKeepsTheKeyboard("clicked into after a click closed the menu"));

  ASSERT_NO_FATAL_FAILURE(GiveTheGameTheKeyboard("before the version dialog"));
  const XWindow dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u) << "no version dialog";
  ASSERT_TRUE(WaitForDrawn(dialog));
  const Rect d = ClientArea(dialog, kDialogWidth, kDialogHeight);
  x_.Click(1, d.left + 231, d.top + 43);  // OK
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000)) << "the dialog stays";
  ExpectTheGameHasTheKeyboard("after the version dialog");
  ClickIntoApp();
  ASSERT_NO_FATAL_FAILURE(ExpectTheAppKeepsTheKeyboard("clicked into after the version dialog"));

  ASSERT_NO_FATAL_FAILURE(GiveTheGameTheKeyboard("before the round"));
  ASSERT_NO_FATAL_FAILURE(StartRound());
  XWindow box = 0;
  ASSERT_NO_FATAL_FAILURE(PlayToTheResultBox(&box));
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  ExpectTheGameHasTheKeyboard("after the result box");
  ClickIntoApp();
  ASSERT_NO_FATAL_FAILURE(ExpectTheAppKeepsTheKeyboard("clicked into after the result box"));
}

// The player clicked into the app during a round and typed on there: the result box shows
// without taking the keyboard and asks for attention; the Enter typed into the app stays there.
// A click on the game (the digit bar, where the mole was) gives the box the keyboard, and Enter
// then closes it.
TEST_F(Session, TheBoxOfARoundThePlayerLeftTakesNoKeyboardUntilTheGameIsClicked) {
  ASSERT_NO_FATAL_FAILURE(AppHoldsTheKeyboard());
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_NO_FATAL_FAILURE(StartRound());
  ClickIntoApp();
  ASSERT_TRUE(WaitFor([&] { return !GameHasKeyboard(); }, 5000)) << ShellFocusName();
  XWindow box = 0;
  ASSERT_NO_FATAL_FAILURE(PlayToTheResultBox(&box));
  EXPECT_FALSE(GameHasKeyboard()) << "the box took the keyboard (" << ShellFocusName()
                                  << "): " << TraceAfter("focus\t", 0);
  // Asked by the urgency hint and the state; KWin 5.27 leaves the state out for this box.
  const auto state = x_.AtomList(box, "_NET_WM_STATE");
  EXPECT_TRUE(x_.Urgent(box) || std::find(state.begin(), state.end(),
                                          "_NET_WM_STATE_DEMANDS_ATTENTION") != state.end())
      << "the box does not ask for attention: " << ::testing::PrintToString(state);
  const std::string typedBefore = *AppInput();
  x_.Tap(XK_Return, 30);
  EXPECT_TRUE(WaitFor([&] { return *AppInput() == typedBefore + "\r"; }, 5000))
      << "the Enter typed into the app did not reach it (" << ShellFocusName() << ")";
  EXPECT_TRUE(x_.Viewable(box)) << "an Enter typed into the app closed the box";

  ASSERT_NO_FATAL_FAILURE(LeftClickOnTheGame());
  EXPECT_TRUE(WaitFor([&] { return GameHasKeyboard(); }, 5000))
      << "a click on the digit bar did not give the box the keyboard (" << ShellFocusName()
      << "): " << TraceAfter("focus\t", 0);
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  EXPECT_EQ(*AppInput(), typedBefore + "\r") << "the app got the Enter typed for the box";
}

// While the save waits for another copy's lock the game answers nothing: the window manager,
// asked by Alt+F4 to close the game's window, finds nothing it pings, puts up no "not
// responding" over it, and the Enter typed meanwhile neither ends the game nor closes the box
// that comes after the wait. The game then still hears its keys.
TEST_F(Session, AltF4WhileTheSaveWaitsForTheLockNeitherHangsNorEndsTheGame) {
  game_.WriteIni(kTable);
  const score::FileLock other(game_.IniPath() + ".lock", 0, nullptr);
  ASSERT_TRUE(other.Held());
  ASSERT_NO_FATAL_FAILURE(AppHoldsTheKeyboard());
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_NO_FATAL_FAILURE(StartRound());
  // The player's keys while the save waits (up to 10 s) for the lock, as the round plays to its
  // end here: Alt+F4 at once, and Enter once the keyboard left the game (GNOME calls a window
  // that does not answer its ping "not responding" within 5 s, and its notice takes the
  // keyboard) or 6.5 s later.
  std::atomic<bool> keyboardLeft = false, typed = false;
  std::thread player([&] {
    const auto begun = [&] {
      for (const auto& l : game_.Trace())
        if (l == "save\tbegins") return true;
      return false;
    };
    if (!WaitFor(begun, 90000)) return;
    XClient keys;
    keys.KeyDown(XK_Alt_L);
    keys.Tap(XK_F4, 30);
    keys.KeyUp(XK_Alt_L);
    keyboardLeft = WaitFor(
        [&] {
          const auto focus = ShellFocus();
          return focus && !(focus->pid != 0 && IsGameWindow(*focus));
        },
        6500);
    keys.Tap(XK_Return, 30);
    typed = true;
  });
  const Round round = PlayRound(25);
  player.join();
  ASSERT_GE(round.hitsSeen, 5) << "a round of fewer hits saves nothing";
  ASSERT_TRUE(typed) << "no save's wait began (\"save\tbegins\" in the trace)";
  ASSERT_TRUE(WaitForTrace("save\trefused: another copy kept the lock", 15000));
  EXPECT_FALSE(keyboardLeft) << "the keyboard left the game during the save's wait";
  const XWindow box = WaitForWindow("taskmole", 5000);
  ASSERT_NE(box, 0u) << "no result box; the game runs: " << game_.Running();
  ASSERT_TRUE(WaitForBoxText(box));
  EXPECT_TRUE(game_.Running());
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  ExpectTheGameHasTheKeyboard("after the box");
  ASSERT_NO_FATAL_FAILURE(StartRound());
}

// Alt+F4 and a close request on the game's hidden window, at the prompt: it stays, and the game
// goes on hearing its keys.
TEST_F(Session, AltF4OrACloseRequestOnTheHiddenWindowLeavesTheGameHearing) {
  ASSERT_NO_FATAL_FAILURE(AppHoldsTheKeyboard());
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const auto hidden = KeyboardWindow();
  ASSERT_TRUE(hidden.has_value()) << "no keyboard window";
  AltF4();
  x_.RequestClose(*hidden);
  EXPECT_FALSE(WaitFor([&] { return !x_.Viewable(*hidden); }, 2000)) << "the hidden window closed";
  ExpectTheGameHasTheKeyboard("after Alt+F4 and a close request");
  ASSERT_NO_FATAL_FAILURE(StartRound());
}

// Last of the cases: it leaves the session on the first desktop again, and under GNOME the
// keyboard then stays on nothing for a while, which a case after it would take for the app's.
// On the second virtual desktop or workspace the game plays as on the first: the keyboard comes
// along, Enter starts a round, a click on a mole keeps the desktop in view, the box shows there
// and takes its Enter.
TEST_F(Session, PlaysOnTheDesktopSwitchedTo) {
  if (!ShellDesktop(1)) GTEST_SKIP() << "the session switches no desktop";
  ASSERT_NO_FATAL_FAILURE(AppHoldsTheKeyboard());
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ExpectTheGameHasTheKeyboard("at the start");
  ASSERT_EQ(ShellDesktop(2), 2) << "no second desktop";
  ExpectTheGameHasTheKeyboard("on the second desktop");
  ExpectOnlyInTheOverview(nullptr, "on the second desktop");
  LeftClickOnTheMole();
  ExpectTheGameHasTheKeyboard("after a click on the mole on the second desktop");
  EXPECT_EQ(ShellDesktop(), 2) << "a click on the mole went to another desktop";
  ASSERT_NO_FATAL_FAILURE(StartRound());
  const Round round = PlayRound(3);
  EXPECT_EQ(round.hitsSeen, round.hitsSent) << "digits typed on the second desktop were lost";
  ASSERT_TRUE(WaitForBoxText(WaitForWindow("taskmole", 5000))) << "no result box";
  ExpectTheGameHasTheKeyboard("with the result box open on the second desktop");
  ExpectOnlyInTheOverview("taskmole", "with the result box open on the second desktop");
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  ExpectTheGameHasTheKeyboard("after the result box on the second desktop");
  EXPECT_EQ(ShellDesktop(), 2) << "the desktop in view changed";
  ShellDesktop(1);
}

// The version dialog, a round and its result box, each closed: neither the dialog nor the box is
// in Alt-Tab, the keyboard is back with the game after each with no click, and in the round the
// start mole turned digit bar shows whole, every stroke of its outline drawn (under XWayland a
// window resized while nothing of it shows kept its old size, one digit of the bar). Where
// the Windows build runs under Wine this is the whole of what it must do there.
// A suite of its own: where the Linux build plays the Session suite this case is not its, and
// under GNOME it would follow the desktop switch, after which the keyboard stays on nothing a
// while.
class WineSession : public Session {};

TEST_F(WineSession, TheDialogTheDigitBarAndTheBoxPlayThrough) {
  ASSERT_NO_FATAL_FAILURE(AppHoldsTheKeyboard());
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ExpectTheGameHasTheKeyboard("at the prompt");

  const XWindow dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u) << "no version dialog";
  ASSERT_TRUE(WaitForDrawn(dialog));
  ExpectNoneOfTheGameInTheTabList("with the version dialog open");
  const Rect d = ClientArea(dialog, kDialogWidth, kDialogHeight);
  x_.Click(1, d.left + 231, d.top + 43);  // OK
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000)) << "the dialog stays";
  ExpectTheGameHasTheKeyboard("after the version dialog");

  ASSERT_NO_FATAL_FAILURE(StartRound());
  const XWindow bar = *x_.FindOne("frmMain");
  const int bottom = Bottom();
  ASSERT_TRUE(WaitFor(
      [&] {
        return x_.FindOne("frmSCO").has_value() &&
               x_.Geometry(bar) ==
                   Rect{kBarLeft, bottom - kBarHeight, kBarLeft + kBarWidth, bottom};
      },
      5000))
      << "the digit bar is not in its place";
  const bool whole = WaitForDrawn(bar);
  Shot("session-digit-bar");
  EXPECT_TRUE(whole) << "the digit bar does not show whole";
  const Round round = PlayRound(3);
  EXPECT_EQ(round.hitsSeen, round.hitsSent) << "digits typed with the game focused were lost";
  const XWindow box = WaitForWindow("taskmole", 5000);
  ASSERT_TRUE(WaitForBoxText(box)) << "no result box";
  ExpectTheGameHasTheKeyboard("with the result box open");
  ExpectNoneOfTheGameInTheTabList("with the result box open");
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  ExpectTheGameHasTheKeyboard("after the result box");
  EXPECT_EQ(EscUntilExit(Scaled(3000)), 0) << "Esc at the prompt";
}

// Started from a launcher, the game finds the keyboard on no window at all: the suite of its
// own (e2e.<session>.Unfocused) that moves it there first.
class Unfocused : public Session {};

TEST_F(Unfocused, EveryKeyReachesTheGameStartedWithNothingFocused) {
  ASSERT_TRUE(ShellUnfocus()) << "the shell did not take the keyboard from every window";
  ASSERT_TRUE(WaitFor([] { return ShellFocus() && ShellFocus()->pid == 0; }, 5000))
      << ShellFocusName();
  PlayEveryKeyToTheEnd();
}

// A desktop that never gives the game the keyboard (on_kde.sh --never-focus: a KWin rule that
// no window of it takes the focus): the game cannot hear a key there, and says so once on
// standard error, with what the player can do, rather than sit deaf in silence.
class NoKeyboard : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    if (IsSkipped()) return;
    if (std::getenv("E2E_NEVER_FOCUS") == nullptr) GTEST_SKIP() << "the desktop gives the focus";
    keysMayNeverCome_ = true;
  }
};

TEST_F(NoKeyboard, SaysOnceOnStandardErrorWhatThePlayerCanDo) {
  ASSERT_NO_FATAL_FAILURE(AppHoldsTheKeyboard());
  game_.Start();
  ASSERT_TRUE(WaitFor([&] { return AtPrompt(); }, 15000)) << "no start prompt";
  const auto said = [&] { return game_.Errors().find(kNoKeysNotice) != std::string::npos; };
  ASSERT_TRUE(WaitFor(said, 20000))
      << "nothing said (" << ShellFocusName() << "): " << game_.Errors();
  EXPECT_FALSE(GameHasKeyboard()) << ShellFocusName();
  EXPECT_TRUE(game_.Running());

  // A click on the mole asks for the keyboard again, in vain; the game says so, once, and what
  // can give it instead, since the click it advised cannot.
  LeftClickOnTheMole();
  const std::string typedBefore = *AppInput();
  x_.Tap(XK_Return, 30);
  EXPECT_TRUE(WaitFor([&] { return *AppInput() == typedBefore + "\r"; }, 5000))
      << "the Enter did not reach the app that has the keyboard: " << *AppInput();
  EXPECT_TRUE(AtPrompt()) << "the game heard an Enter it cannot have";
  const auto ruleSaid = [&] { return game_.Errors().find(kRuleNotice) != std::string::npos; };
  EXPECT_TRUE(WaitFor(ruleSaid, 10000)) << "a click in vain, and nothing said: " << game_.Errors();
  const std::string errors = game_.Errors();
  for (const char* notice : {kNoKeysNotice, kRuleNotice}) {
    const auto first = errors.find(notice);
    EXPECT_EQ(errors.find(notice, first + 1), std::string::npos) << "said twice: " << errors;
  }
}

}  // namespace
}  // namespace e2e
