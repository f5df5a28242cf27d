// A desktop toy as a good citizen of the desktop: nothing of it in the task list or Alt-Tab
// (asked of the desktop itself), and a window the player clicks into later keeps the keyboard.
#include <unistd.h>

#include <algorithm>
#include <string>

#include "tests/e2e/desktop_lists.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/terminal.h"

namespace e2e {
namespace {

class Citizen : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (!DesktopToAsk()) GTEST_SKIP() << "no desktop to ask (on_xvfb.sh --cinnamon or --kde)";
  }

  Rect TerminalPlace() const {
    const Rect h = Home();
    return Rect{h.left + 262, h.top + 150, h.left + 762, h.top + 450};
  }

  // The terminal is up once the window manager manages it and it shows.
  void WaitForTerminal(const Terminal& t) {
    ASSERT_TRUE(WaitFor(
        [&] {
          const auto c = x_.ClientList();
          return x_.Viewable(t.Window()) && std::find(c.begin(), c.end(), t.Window()) != c.end();
        },
        10000))
        << "the terminal is not managed";
  }

  void ClickInto(const Terminal& t) {
    const Rect r = x_.Geometry(t.Window());
    x_.Click(1, r.left + 40, r.top + 40);
  }

  bool FocusIn(XWindow w) { return x_.Focus() == w; }

  // The desktop's lists hold the terminal and nothing of the game.
  void ExpectListsHoldOnlyTheTerminal(const char* when) {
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
  }

  // Clicked into a while after the game's menu or dialog closed, the terminal keeps the focus.
  void ExpectTerminalKeepsFocus(const Terminal& t, const char* after) {
    // The scenario's own pause: the player comes back to the terminal after the game's short
    // watch over the focus has ended.
    SleepMs(3000);
    ClickInto(t);
    ASSERT_TRUE(WaitFor([&] { return FocusIn(t.Window()); }, 5000))
        << "a click did not focus the terminal (" << FocusName() << ")";
    EXPECT_FALSE(WaitFor([&] { return !FocusIn(t.Window()); }, 3000))
        << "the game took the focus from the terminal clicked 3 s after " << after << " ("
        << FocusName() << ")";
  }
};

TEST_F(Citizen, NoTaskWithTheDialogOrTheBox) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  Terminal terminal(TerminalPlace());
  ASSERT_NO_FATAL_FAILURE(WaitForTerminal(terminal));
  ASSERT_NO_FATAL_FAILURE(ExpectListsHoldOnlyTheTerminal("at the prompt"));

  const XWindow dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(WaitForDrawn(dialog));
  ASSERT_NO_FATAL_FAILURE(ExpectListsHoldOnlyTheTerminal("with the version dialog open"));
  x_.RequestClose(dialog);
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));

  ASSERT_TRUE(AtPrompt());
  ASSERT_NO_FATAL_FAILURE(StartRound());
  XWindow box = 0;
  ASSERT_NO_FATAL_FAILURE(PlayToTheResultBox(&box));
  ASSERT_NO_FATAL_FAILURE(ExpectListsHoldOnlyTheTerminal("with the result box open"));
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  ASSERT_NO_FATAL_FAILURE(ExpectListsHoldOnlyTheTerminal("after the result box"));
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
  ClickInto(terminal);
  ASSERT_NO_FATAL_FAILURE(ExpectTerminalKeepsFocus(terminal, "the menu"));

  const XWindow dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(WaitForDrawn(dialog));
  x_.RequestClose(dialog);
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));
  ClickInto(terminal);
  ASSERT_NO_FATAL_FAILURE(ExpectTerminalKeepsFocus(terminal, "the version dialog"));
  ASSERT_TRUE(AtPrompt());
}

}  // namespace
}  // namespace e2e
