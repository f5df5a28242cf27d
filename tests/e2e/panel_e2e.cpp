// Under a window manager with a bottom panel: the game stays out of the panel's task list, and
// a mole rises from behind the panel, as it rises from behind the taskbar on Windows.
#include <X11/keysym.h>

#include <algorithm>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

using Panel = E2eTest;

TEST_F(Panel, GameStaysOutOfTheTaskListAndBehindThePanel) {
  const Rect screen = x_.ScreenRect();
  const Rect work = x_.WorkArea();
  ASSERT_LT(work.bottom, screen.bottom) << "this test needs a bottom panel";
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const XWindow mole = *x_.FindOne("frmMain");
  EXPECT_EQ(x_.Geometry(mole).bottom, work.bottom) << "the mole stands on the panel";
  EXPECT_EQ(AsRegion(x_.Shape(mole)), ShapeOf(0));
  const XWindow focus = x_.Focus();
  EXPECT_TRUE(focus == mole || focus == *x_.FindOne("frmTalk")) << "focus on " << x_.Title(focus);

  for (XWindow w : x_.ClientList()) {
    const std::string title = x_.Title(w);
    EXPECT_NE(title.rfind("frm", 0), 0u) << title << " is in the task list";
  }
  Shot("panel-prompt");

  // What the panel shows below the place where each mole rises, before the round.
  const Rect strip{kFirstMoleX, work.bottom, kFirstMoleX + 10 * 35, screen.bottom};
  const QImage panelBefore = x_.Grab(strip);
  ASSERT_NO_FATAL_FAILURE(StartRound());
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmBase").has_value(); }, 5000));
  // Half risen: the lower half of the mole is still below the bottom line.
  XWindow rising = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        auto w = x_.FindOne("frmBase");
        if (!w) return false;
        const Rect r = x_.Geometry(*w);
        rising = *w;
        return r.top < work.bottom - 10 && r.top > work.bottom - 20;
      },
      5000));
  const QImage panelDuring = x_.Grab(strip);
  Shot("panel-rising");
  EXPECT_EQ(panelDuring, panelBefore) << "the mole shows over the panel";
  // The outline handed to X ends at the bottom line; read while the mole stands still.
  const auto [r, outline] = PlaceAndOutline(rising);
  EXPECT_LE(AsRegion(outline).Bounds().bottom, work.bottom - r.top);
  for (XWindow w : x_.ClientList()) {
    const std::string title = x_.Title(w);
    EXPECT_NE(title.rfind("frm", 0), 0u) << title << " is in the task list";
  }

  // The version dialog is managed, framed, and still kept out of the task list.
  const XWindow dialog = OpenVersionDialog();
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(WaitForDrawn(dialog));
  if (!x_.OverrideRedirect(dialog)) {  // an unmanaged window is in no task list anyway
    EXPECT_TRUE(WaitFor(
        [&] {
          const auto state = x_.AtomList(dialog, "_NET_WM_STATE");
          return std::find(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR") != state.end();
        },
        3000))
        << "the version dialog is in the task list";
  }
  Shot("panel-version");
  x_.RequestClose(dialog);
  EXPECT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));
}

}  // namespace
}  // namespace e2e
