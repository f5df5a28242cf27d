// What the screen shows where a window's outline is cut away: the desktop beneath, never a
// rectangle of the window's own (a window manager or compositor that ignored the outline).
#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

constexpr QRgb kDesktop = 0x3a6ea5;  // on_xvfb.sh paints the desktop so

using CutAway = E2eTest;

// The pixels of the window's rectangle, on the screen and above the bottom line, that the
// outline leaves out and that do not show the desktop.
int CoveredOutside(XClient& x, XWindow w, const Region& outline, int bottom) {
  const Rect r = x.Geometry(w);
  const QImage shown = x.Grab(r);
  int covered = 0;
  for (int y = 0; y < shown.height() && r.top + y < bottom; ++y) {
    for (int x0 = 0; x0 < shown.width(); ++x0) {
      if (!outline.Contains(x0, y) && (shown.pixel(x0, y) & 0xFFFFFF) != kDesktop) ++covered;
    }
  }
  return covered;
}

TEST_F(CutAway, DesktopShowsOutsideTheOutlinesAtThePrompt) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  // The mole's outline from the program's tables; the balloon's, as wide as its text, as X
  // has it.
  const XWindow mole = *x_.FindOne("frmMain");
  EXPECT_EQ(CoveredOutside(x_, mole, ShapeOf(0), Bottom()), 0) << "the mole";
  const XWindow balloon = *x_.FindOne("frmTalk");
  EXPECT_EQ(CoveredOutside(x_, balloon, AsRegion(x_.Shape(balloon)), Bottom()), 0) << "the balloon";
  Shot("cut-away-prompt");
}

}  // namespace
}  // namespace e2e
