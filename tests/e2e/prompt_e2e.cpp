// The start prompt as the X server shows it: the mole, its balloon, the focus.
#include <QFontMetrics>
#include <cstdlib>

#include "desktop/x11/qt_canvas.h"
#include "forms/pictures.h"
#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// Every pixel inside the outline is the picture's.
void ExpectPixelsOfPicture(const QImage& shown, const Region& shape, const desktop::Picture& p) {
  int wrong = 0;
  for (const Rect& r : shape.Rects()) {
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        if ((shown.pixel(x, y) & 0xFFFFFF) != (p.At(x, y) & 0xFFFFFF)) ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels inside the outline that are not the picture's";
}

// The part of `a` that lies inside `b`.
Region Within(const Region& a, const Region& b) {
  Region out;
  for (const Rect& r : a.Rects())
    out = out.Union(b.Intersect(r));
  return out;
}

using Prompt = E2eTest;

TEST_F(Prompt, MoleAndBalloonStandOnTheBottomLine) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const int bottom = Bottom();
  const XWindow mole = *x_.FindOne("frmMain");
  const Rect m = x_.Geometry(mole);
  EXPECT_EQ(m, (Rect{kMoleLeft, bottom - kMoleHeight, kMoleLeft + kMoleWidth, bottom}));
  EXPECT_EQ(AsRegion(x_.Shape(mole)), ShapeOf(0));
  // X takes presses only where both the input and the bounding shape let them in.
  EXPECT_EQ(Within(AsRegion(x_.Shape(mole, true)), ShapeOf(0)), ShapeOf(0))
      << "presses must fall through the cuts";
  ExpectPixelsOfPicture(x_.Grab(m), ShapeOf(0), forms::ShapePicture(0));

  // The balloon stands on the mole's top edge, from its right edge, as wide as its text.
  const XWindow balloon = *x_.FindOne("frmTalk");
  const Rect b = x_.Geometry(balloon);
  EXPECT_EQ(b.left, m.right);
  EXPECT_EQ(b.bottom, m.top);
  EXPECT_EQ(b.bottom - b.top, 18);
  if (std::getenv("TASKMOLE_LAUNCHER") == nullptr) {
    // Measured as the Linux build measures it: the text, and the balloon's two ends.
    const QFontMetrics metrics(desktop::x11::ToQFont(desktop::Font{"ＭＳ Ｐゴシック", 8.25f}));
    EXPECT_EQ(b.right - b.left, metrics.horizontalAdvance(QString::fromUtf8(kPrompt)) + 15);
  }

  // White with a black outline and black text, nothing else, inside its outline.
  const QImage shown = x_.Grab(b);
  const Region outline = AsRegion(x_.Shape(balloon));
  int white = 0, black = 0, other = 0;
  for (const Rect& r : outline.Rects()) {
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const QRgb c = shown.pixel(x, y);
        (c == kWhite ? white : c == kBlack ? black : other)++;
      }
    }
  }
  EXPECT_EQ(other, 0);
  EXPECT_GT(white, black);
  EXPECT_GT(black, 2 * (b.right - b.left)) << "outline and text";
  const int mid = (b.right - b.left) / 2;
  EXPECT_EQ(shown.pixel(mid, 1), kBlack) << "top edge";
  EXPECT_EQ(shown.pixel(mid, 15), kBlack) << "bottom edge";
  EXPECT_EQ(outline.Bounds().right, b.right - b.left);
  EXPECT_EQ(outline.Bounds().bottom, 18);
  // The outline layer is a shaped child window of its own. (Wine draws child windows into
  // their parent's X window, and clips them there.)
  if (std::getenv("TASKMOLE_LAUNCHER") == nullptr) {
    bool shapedChild = false;
    for (XWindow c : x_.Children(balloon)) {
      const auto s = x_.Shape(c);
      if (x_.Viewable(c) && !s.empty() &&
          AsRegion(s) != Region::FromRect(Rect{0, 0, b.right - b.left, 18}))
        shapedChild = true;
    }
    EXPECT_TRUE(shapedChild);
  }

  // The keys go to the game, not to another program; the holders of pictures and menus never
  // show.
  // (XWayland's window manager keeps the X focus off unmanaged windows; there the keys typed
  // through the compositor prove where its focus is.)
  // Under a session's shell, the shell says where the compositor's keyboard is.
  const XWindow focus = x_.Focus();
  if (std::getenv("E2E_WAYLAND_SCREEN") == nullptr) {
    EXPECT_TRUE(focus == mole || focus == balloon) << "focus on " << x_.Title(focus);
  } else if (ShellFocus()) {
    EXPECT_TRUE(WaitFor([&] { return GameHasKeyboard(); }, 5000)) << ShellFocusName();
  }
  EXPECT_TRUE(x_.FindViewable("frm_RGN_Picture").empty());
  EXPECT_TRUE(x_.FindViewable("frmMenu").empty());
  Shot("prompt");
}

TEST_F(Prompt, EscEndsTheProgramAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  // Under a session's shell the first key after the game took the keyboard may never reach
  // XWayland: typed again only while the game took none of its events.
  if (ShellFocus()) {
    EXPECT_EQ(EscUntilExit(Scaled(3000)), 0);
  } else {
    x_.Tap(0xff1b /* Escape */, 10);
    EXPECT_EQ(game_.WaitForExit(Scaled(3000)), 0);
  }
  EXPECT_FALSE(game_.Ini().has_value());
}

}  // namespace
}  // namespace e2e
