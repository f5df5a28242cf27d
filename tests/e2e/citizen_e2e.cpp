// A desktop toy as a good citizen of the desktop: nothing of it in the task list or Alt-Tab
// (asked of the desktop itself, where the harness knows how), a box the player switched away
// from comes back with a click on the game, and a window the player clicks into later keeps
// the keyboard.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/desktop_lists.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/terminal.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

class Citizen : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (x_.WindowManager().empty()) GTEST_SKIP() << "no window manager to switch windows";
  }

  Rect TerminalPlace() const {
    const Rect h = Home();
    return Rect{h.left + 262, h.top + 150, h.left + 762, h.top + 450};
  }

  void ClickInto(const Terminal& t) {
    const Rect r = x_.Geometry(t.Window());
    x_.Click(1, r.left + 40, r.top + 40);
  }

  bool FocusIn(XWindow w) { return x_.Focus() == w; }

  // The terminal is up once the window manager manages it and it shows. Then it is clicked,
  // and the focus goes back to the game, as the player left it: Cinnamon may hand the focus to
  // a window it mapped without it a while later (a menu open by then closed on it), and a
  // window once clicked gets no such late focus.
  void WaitForTerminal(const Terminal& t) {
    ASSERT_TRUE(WaitFor(
        [&] {
          const auto c = x_.ClientList();
          return x_.Viewable(t.Window()) && std::find(c.begin(), c.end(), t.Window()) != c.end();
        },
        10000))
        << "the terminal is not managed";
    ClickInto(t);
    ASSERT_TRUE(WaitFor([&] { return FocusIn(t.Window()); }, 5000))
        << "a click did not focus the new terminal (" << FocusName() << ")";
    ASSERT_NO_FATAL_FAILURE(FocusTheGame("with the terminal new"));
  }

  // The focus on the game's window, as when the game took it.
  void FocusTheGame(const std::string& when) {
    const auto game = x_.FindOne("frmMain");
    ASSERT_TRUE(game.has_value()) << "no game window " << when;
    x_.GiveFocus(*game);
    ASSERT_TRUE(WaitFor([&] { return FocusIn(*game); }, 5000))
        << "the focus did not go to the game " << when << " (" << FocusName() << ")";
  }

  // The desktop's lists hold the terminal and nothing of the game; KWin's overview, the
  // terminal and the dialog or box open (`open`) alone, titled as the game titles it, and every
  // window of the game is on every virtual desktop. Where the harness cannot ask the desktop
  // (Openbox, MATE), only the focus is checked.
  void ExpectListsHoldOnlyTheTerminal(const char* when, const char* open = nullptr) {
    if (!DesktopToAsk()) return;
    std::optional<DesktopLists> lists;
    const auto has = [](const std::vector<std::string>& v, const std::string& s) {
      return std::find(v.begin(), v.end(), s) != v.end();
    };
    // The desktop lists a new window on its own time: the terminal shows it has caught up.
    ASSERT_TRUE(WaitFor(
        [&] {
          lists = AskDesktop({game_.Pid(), getpid()});
          return lists && has(lists->tasks, kTerminal) && has(lists->switcher, kTerminal);
        },
        10000))
        << "the desktop does not list the terminal " << when << ": "
        << (lists ? ::testing::PrintToString(lists->tasks) + " " +
                        ::testing::PrintToString(lists->switcher)
                  : std::string("no answer"));
    for (const auto& t : lists->tasks)
      EXPECT_EQ(t, kTerminal) << "the task list holds the game's \"" << t << "\" " << when;
    for (const auto& t : lists->switcher)
      EXPECT_EQ(t, kTerminal) << "Alt-Tab holds the game's \"" << t << "\" " << when;
    for (const auto& t : lists->overview)
      EXPECT_TRUE(t == kTerminal || (open != nullptr && t == open))
          << "the overview holds the game's \"" << t << "\" " << when;
    for (const auto& t : lists->pinned)
      EXPECT_EQ(t, "") << "the game's \"" << t << "\" is on one desktop only " << when;
  }

  // Whether the dialog or box stands above the terminal in the window manager's stack.
  bool Above(XWindow modal, const Terminal& t) {
    const auto stack = x_.Children(x_.Root());
    const auto m = std::find(stack.begin(), stack.end(), x_.TopLevel(modal));
    const auto o = std::find(stack.begin(), stack.end(), x_.TopLevel(t.Window()));
    return m != stack.end() && o != stack.end() && m > o;
  }

  // Switched away from as Alt-Tab does, out of Alt-Tab itself, the dialog or box is back on
  // top with the keyboard once the player clicks a window of the game; Enter then closes it.
  void ExpectBackOnAClickAndClosedByEnter(const Terminal& t, XWindow modal, const char* what) {
    t.Activate();
    ASSERT_TRUE(WaitFor([&] { return FocusIn(t.Window()) && !Above(modal, t); }, 5000))
        << "Alt-Tab did not bring the terminal over the " << what << " (" << FocusName() << ")";
    const auto mole = x_.FindOne("frmMain");
    ASSERT_TRUE(mole.has_value());
    const Rect r = x_.Geometry(*mole);
    const std::vector<Rect> shape = x_.Shape(*mole);
    ASSERT_FALSE(shape.empty());
    const Rect& piece = *std::max_element(shape.begin(), shape.end(), [](auto& a, auto& b) {
      return (a.right - a.left) * (a.bottom - a.top) < (b.right - b.left) * (b.bottom - b.top);
    });
    x_.Click(1, r.left + (piece.left + piece.right) / 2, r.top + (piece.top + piece.bottom) / 2);
    EXPECT_TRUE(WaitFor([&] { return Above(modal, t) && FocusIn(modal); }, 5000))
        << "the " << what << " did not come back on a click on the game (" << FocusName() << ")";
    Shot(std::string("citizen-back-") + (what[0] == 'v' ? "dialog" : "box"));
    x_.Tap(0xff0d /* Return */, 30);
    EXPECT_TRUE(WaitFor([&] { return !x_.Viewable(modal); }, 3000))
        << "the " << what << " back on top did not take Enter (" << FocusName() << ")";
  }

  // From the moment the game's menu, dialog or box closed: the terminal clicked at once, which
  // the game may undo once; then 3 s, 10 s and 30 s later, each time with the focus on the
  // game again first (as when the game took it), the terminal clicked keeps the keyboard.
  void ExpectTerminalKeepsFocusLater(const Terminal& t, Clock::time_point closed,
                                     const char* after) {
    ClickInto(t);
    for (const int s : {3, 10, 30}) {
      // The scenario's own pauses: the player comes back after the game's short watch over the
      // focus has ended.
      std::this_thread::sleep_until(closed + std::chrono::seconds(s));
      ASSERT_NO_FATAL_FAILURE(FocusTheGame(std::to_string(s) + " s after " + after));
      ClickInto(t);
      ASSERT_TRUE(WaitFor([&] { return FocusIn(t.Window()); }, 5000))
          << "a click did not focus the terminal " << s << " s after " << after << " ("
          << FocusName() << ")";
      EXPECT_FALSE(WaitFor([&] { return !FocusIn(t.Window()); }, 3000))
          << "the game took the focus from the terminal clicked " << s << " s after " << after
          << " (" << FocusName() << ")";
    }
  }
};

// The player's own Alt-Tab (the window manager's key binding, not a pager's request) from the
// terminal, with the version dialog or the result box open, stays on the terminal: neither is
// in the window manager's switcher. A click on the game then brings it back.
class AltTab : public Citizen {
 protected:
  void ExpectAltTabStaysOnTheTerminal(const Terminal& t, XWindow modal, const char* what) {
    t.Activate();
    ASSERT_TRUE(WaitFor([&] { return FocusIn(t.Window()) && !Above(modal, t); }, 5000))
        << "the terminal did not come over the " << what << " (" << FocusName() << ")";
    x_.AltTab();
    // A window manager holds the keyboard while its switcher is up.
    ASSERT_TRUE(WaitFor([&] { return !x_.KeyboardGrabbed(); }, 5000))
        << "the window switcher stays open";
    EXPECT_FALSE(WaitFor([&] { return !FocusIn(t.Window()); }, 3000))
        << "Alt-Tab from the terminal went to the " << what << " (" << FocusName() << ")";
  }
};

TEST_F(AltTab, FromTheTerminalStaysThereWithTheDialogOrTheBoxOpen) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  Terminal terminal(TerminalPlace());
  ASSERT_NO_FATAL_FAILURE(WaitForTerminal(terminal));
  const XWindow dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(WaitForDrawn(dialog));
  ASSERT_NO_FATAL_FAILURE(ExpectAltTabStaysOnTheTerminal(terminal, dialog, "version dialog"));
  ASSERT_NO_FATAL_FAILURE(ExpectBackOnAClickAndClosedByEnter(terminal, dialog, "version dialog"));
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));

  ASSERT_TRUE(AtPrompt());
  ASSERT_NO_FATAL_FAILURE(StartRound());
  XWindow box = 0;
  ASSERT_NO_FATAL_FAILURE(PlayToTheResultBox(&box));
  ASSERT_NO_FATAL_FAILURE(ExpectAltTabStaysOnTheTerminal(terminal, box, "result box"));
  ASSERT_NO_FATAL_FAILURE(ExpectBackOnAClickAndClosedByEnter(terminal, box, "result box"));
  ASSERT_TRUE(WaitFor([&] { return AtPrompt(); }, 5000)) << "the prompt does not come back";
}

TEST_F(Citizen, NoTaskAndTheBoxComesBackOnAClick) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  Terminal terminal(TerminalPlace());
  ASSERT_NO_FATAL_FAILURE(WaitForTerminal(terminal));
  ASSERT_NO_FATAL_FAILURE(ExpectListsHoldOnlyTheTerminal("at the prompt"));

  const XWindow dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(WaitForDrawn(dialog));
  ASSERT_NO_FATAL_FAILURE(
      ExpectListsHoldOnlyTheTerminal("with the version dialog open", kVersionTitle));
  ASSERT_NO_FATAL_FAILURE(ExpectBackOnAClickAndClosedByEnter(terminal, dialog, "version dialog"));
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));

  ASSERT_TRUE(AtPrompt());
  ASSERT_NO_FATAL_FAILURE(StartRound());
  XWindow box = 0;
  ASSERT_NO_FATAL_FAILURE(PlayToTheResultBox(&box));
  ASSERT_NO_FATAL_FAILURE(ExpectListsHoldOnlyTheTerminal("with the result box open", "taskmole"));
  ASSERT_NO_FATAL_FAILURE(ExpectBackOnAClickAndClosedByEnter(terminal, box, "result box"));
  const auto closed = Clock::now();
  ASSERT_TRUE(WaitFor([&] { return AtPrompt(); }, 5000)) << "the prompt does not come back";
  ASSERT_NO_FATAL_FAILURE(ExpectListsHoldOnlyTheTerminal("after the result box"));
  ASSERT_NO_FATAL_FAILURE(ExpectTerminalKeepsFocusLater(terminal, closed, "the result box"));
}

// Right after a menu or dialog closes the game may take the keyboard back once; later the
// player's click elsewhere is final, even after a click into the terminal at once that the game
// undid.
TEST_F(Citizen, ATerminalClickedLaterKeepsTheFocus) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  Terminal terminal(TerminalPlace());
  ASSERT_NO_FATAL_FAILURE(WaitForTerminal(terminal));

  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  const Rect m = x_.Geometry(*MenuWindow());
  x_.Click(1, m.left - 50, m.top - 50);  // on the desktop, away from the terminal
  ASSERT_TRUE(WaitFor([&] { return !MenuWindow(); }, 3000)) << "the menu stays";
  ASSERT_NO_FATAL_FAILURE(ExpectTerminalKeepsFocusLater(terminal, Clock::now(), "the menu"));

  const XWindow dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(WaitForDrawn(dialog));
  x_.RequestClose(dialog);
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));
  ASSERT_NO_FATAL_FAILURE(
      ExpectTerminalKeepsFocusLater(terminal, Clock::now(), "the version dialog"));
  ASSERT_TRUE(AtPrompt());
}

}  // namespace
}  // namespace e2e
