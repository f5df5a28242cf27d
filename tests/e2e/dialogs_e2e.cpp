// The version dialog and the result box as a window manager shows them: what their frames
// offer, that the game never waits on one the player cannot reach (minimised by a pager or a
// script), and that the keys reach the game again once they are closed, with no click.
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

constexpr int kDialogWidth = 263, kDialogHeight = 75;

class Dialogs : public E2eTest {
 protected:
  // Whether a window manager manages the window (bare, nothing does).
  bool Managed(XWindow w) {
    const auto clients = x_.ClientList();
    return std::find(clients.begin(), clients.end(), w) != clients.end();
  }

  // What the window manager lets the player do with the window: no maximise, no minimise, no
  // resize; moved and closed it can be.
  void ExpectOnlyMoveAndClose(XWindow w, const char* what) {
    std::vector<std::string> actions;
    ASSERT_TRUE(WaitFor(
        [&] {
          actions = x_.AtomList(w, "_NET_WM_ALLOWED_ACTIONS");
          return !actions.empty();
        },
        3000))
        << "the window manager says nothing of what the " << what << " allows";
    const auto has = [&](const char* a) {
      return std::find(actions.begin(), actions.end(), a) != actions.end();
    };
    std::vector<const char*> refused{"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                     "_NET_WM_ACTION_RESIZE"};
    // Openbox offers minimise on every dialog, whatever its Motif hints say; KWin on one that
    // belongs to a window it manages.
    if (x_.WindowManager() != "Openbox" && x_.WindowManager() != "KWin")
      refused.push_back("_NET_WM_ACTION_MINIMIZE");
    for (const char* action : refused)
      EXPECT_FALSE(has(action)) << "the " << what << " allows " << action << " as "
                                << ::testing::PrintToString(x_.AtomList(w, "_NET_WM_WINDOW_TYPE"));
    EXPECT_TRUE(has("_NET_WM_ACTION_CLOSE")) << "the " << what << " cannot be closed";
    EXPECT_TRUE(has("_NET_WM_ACTION_MOVE")) << "the " << what << " cannot be moved";
  }

  // Minimised as a pager or a script minimises it: the window manager hides it, and the game
  // shows it again at once, for it waits on it.
  void ExpectBackAfterIconify(XWindow w, const char* what) {
    x_.WatchProperties(w);
    x_.Iconify(w);
    // It changes WM_STATE to say so; the game may have shown it again before its frame is gone
    // (Openbox shrinks the frame first).
    EXPECT_TRUE(WaitFor([&] { return x_.PropertyChanges(w, "WM_STATE") > 0; }, 3000))
        << "the window manager did not minimise the " << what;
    ASSERT_TRUE(WaitFor([&] { return x_.Viewable(w) && x_.WmState(w) == 1; }, 5000))
        << "the " << what << " stays minimised (WM_STATE " << x_.WmState(w) << ")";
    ASSERT_TRUE(WaitForDrawn(w)) << "the " << what << " is back but not drawn";
  }

  // Esc reaches the game without a click: the program ends.
  void ExpectEscEnds() {
    const std::string focus = FocusName();
    x_.Tap(XK_Escape, 30);
    EXPECT_EQ(game_.WaitForExit(Scaled(3000)), 0) << "Esc did not reach the game (" << focus << ")";
  }

  // Where the keys go besides the game: to the game's own windows, not to another program.
  void ExpectFocusOnTheGame() {
    EXPECT_TRUE(WaitFor(
        [&] {
          const std::string title = x_.Title(x_.Focus());
          return title == "frmMain" || title == "frmTalk";
        },
        3000))
        << FocusName();
  }
};

TEST_F(Dialogs, VersionDialogComesBackWhenMinimisedAndKeysReachTheGameAfterIt) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  // The menu dismissed with a click elsewhere, then the dialog.
  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  const Rect m = x_.Geometry(*MenuWindow());
  x_.Click(1, m.left - 50, m.top - 50);
  ASSERT_TRUE(WaitFor([&] { return !MenuWindow(); }, 3000)) << "the menu stays";
  ASSERT_NO_FATAL_FAILURE(ExpectFocusOnTheGame());

  const XWindow dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(WaitForDrawn(dialog));
  if (Managed(dialog)) {
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyMoveAndClose(dialog, "version dialog"));
    Shot("dialog-frame");
    ASSERT_NO_FATAL_FAILURE(ExpectBackAfterIconify(dialog, "version dialog"));
    Shot("dialog-back");
  }
  const Rect d = ClientArea(dialog, kDialogWidth, kDialogHeight);
  x_.Click(1, d.left + 231, d.top + 43);  // OK
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000)) << "OK did not close it";
  ASSERT_TRUE(AtPrompt());
  ASSERT_NO_FATAL_FAILURE(ExpectFocusOnTheGame());
  ExpectEscEnds();
}

TEST_F(Dialogs, ResultBoxComesBackWhenMinimisedAndKeysReachTheGameAfterIt) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_NO_FATAL_FAILURE(StartRound());
  XWindow box = 0;
  ASSERT_NO_FATAL_FAILURE(PlayToTheResultBox(&box));
  if (Managed(box)) {
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyMoveAndClose(box, "result box"));
    ASSERT_NO_FATAL_FAILURE(ExpectBackAfterIconify(box, "result box"));
    Shot("box-back");
  }
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  ASSERT_NO_FATAL_FAILURE(ExpectFocusOnTheGame());
  ExpectEscEnds();
}

}  // namespace
}  // namespace e2e
