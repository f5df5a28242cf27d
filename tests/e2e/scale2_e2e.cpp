// The game on a desktop at scale 2 (a screen of 2048 x 1536 at 192 dpi, or Qt told to scale
// by 2): every pixel, outline and place doubled as Windows doubles a program that is not
// DPI-aware, text drawn in the larger size, the bottom line kept.
#include <QFontMetrics>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "desktop/x11/qt_canvas.h"
#include "forms/pictures.h"
#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

constexpr int kDialogWidth = 263, kDialogHeight = 75;

// Pixels inside the outline that are not the picture's, each of its pixels a square.
int WrongPixels(const QImage& shown, const Region& shape, const desktop::Picture& p, int dx = 0,
                int dy = 0) {
  int wrong = 0;
  for (const Rect& r : shape.Rects()) {
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const desktop::Argb want = p.At(x / Px(1), y / Px(1));
        if ((want >> 24) != 0 && (shown.pixel(x + dx, y + dy) & 0xFFFFFF) != (want & 0xFFFFFF))
          ++wrong;
      }
    }
  }
  return wrong;
}

// The Windows build under Wine, which lays out its texts through GDI and keeps the X input
// shape of its windows to itself.
bool UnderWine() {
  const char* launcher = std::getenv("TASKMOLE_LAUNCHER");
  return launcher != nullptr && std::string_view(launcher) == "wine";
}

// Squares of 2 x 2 whose pixels differ: a picture stretched has none, text drawn larger has.
int MixedSquares(const QImage& shown) {
  int mixed = 0;
  for (int y = 0; y + 1 < shown.height(); y += 2) {
    for (int x = 0; x + 1 < shown.width(); x += 2) {
      const QRgb c = shown.pixel(x, y);
      mixed += shown.pixel(x + 1, y) != c || shown.pixel(x, y + 1) != c ||
               shown.pixel(x + 1, y + 1) != c;
    }
  }
  return mixed;
}

class Scale2 : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    ASSERT_EQ(DeviceScale(), 2) << "E2E_SCALE=2 on a desktop at scale 2";
  }
};

TEST_F(Scale2, ThePromptIsTwiceTheSizeOnTheBottomLine) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());  // the mole where a player at scale 2 sees it
  const int bottom = Bottom();
  const XWindow mole = *x_.FindOne("frmMain");
  const Rect m = x_.Geometry(mole);
  EXPECT_EQ(m, (Rect{Px(kMoleLeft), bottom - Px(kMoleHeight), Px(kMoleLeft + kMoleWidth), bottom}));
  const Region outline = ShapeOf(0).Scaled(2);
  EXPECT_EQ(AsRegion(x_.Shape(mole)), outline) << "the outline at twice the size";
  if (!UnderWine()) {
    EXPECT_EQ(AsRegion(x_.Shape(mole, true)), outline) << "presses fall through the cuts";
  }
  EXPECT_EQ(WrongPixels(x_.Grab(m), outline, forms::ShapePicture(0)), 0)
      << "each pixel of the picture a square of 2 x 2";

  // The balloon on the mole's top edge, twice as tall, as wide as its larger text.
  const XWindow balloon = *x_.FindOne("frmTalk");
  const Rect b = x_.Geometry(balloon);
  EXPECT_EQ(b.left, m.right);
  EXPECT_EQ(b.bottom, m.top);
  EXPECT_EQ(b.bottom - b.top, Px(18));
  EXPECT_EQ(AsRegion(x_.Shape(balloon)).Bounds().bottom, Px(18));
  if (!UnderWine()) {
    const QFontMetrics larger(desktop::x11::ToQFont(desktop::Font{"ＭＳ Ｐゴシック", 16.5f}));
    const int text = larger.horizontalAdvance(QString::fromUtf8(kPrompt));
    EXPECT_EQ(b.right - b.left, Px((text + 1) / 2 + 15)) << "text " << text << " px wide";
  }
  const QImage shown = x_.Grab(b);
  const int mid = (b.right - b.left) / 2;
  for (int y : {2, 3, 30, 31})
    EXPECT_EQ(shown.pixel(mid, y), 0xFF000000u) << "the edge, two pixels thick, at row " << y;
  EXPECT_EQ(shown.pixel(mid, 4), 0xFFFFFFFFu);
  EXPECT_GT(MixedSquares(shown), 20) << "the text is drawn large, not stretched";
  EXPECT_EQ(MixedSquares(x_.Grab(m)), 0) << "the mole is stretched";

  const XWindow focus = x_.Focus();
  EXPECT_TRUE(focus == mole || focus == balloon) << FocusName();
  Shot("prompt");
}

TEST_F(Scale2, RoundsArePlayedAndTheRisingMoleIsCutAtTheBottomLine) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const int bottom = Bottom();
  const XWindow bar = *x_.FindOne("frmMain");
  ASSERT_NO_FATAL_FAILURE(StartRound());
  ASSERT_TRUE(WaitFor([&] { return x_.FindOne("frmSCO").has_value(); }, 5000));
  ASSERT_TRUE(WaitFor(
      [&] {
        return x_.Geometry(bar) ==
               Rect{Px(kBarLeft), bottom - Px(kBarHeight), Px(kBarLeft + kBarWidth), bottom};
      },
      5000))
      << "the digit bar";
  EXPECT_EQ(AsRegion(x_.Shape(bar)), ShapeOf(2).Scaled(2));
  EXPECT_EQ(x_.Geometry(*x_.FindOne("frmSCO")),
            (Rect{Px(kPlateLeft), bottom - Px(kPlateAbove), Px(kPlateLeft + kPlateWidth),
                  bottom - Px(kPlateAbove) + Px(kPlateHeight)}));

  // The harness counts in the game's passes: two device pixels each.
  const Round round = PlayRound(25);
  EXPECT_EQ(round.positions.size(), 25u) << ::testing::PrintToString(round.positions);
  EXPECT_EQ(std::count(round.positions.begin(), round.positions.end(), -1), 0)
      << "every mole rises at 2 x (353 + 35 x position)";
  EXPECT_EQ(round.hitsSeen, 25);
  ASSERT_TRUE(WaitForTrace(
      "box\ttaskmole\t1位にランクされました！！！\\n\\n今回の得点は 100 点でした。", 3000));
  ASSERT_TRUE(WaitForBoxText(WaitForWindow("taskmole", 3000)));
  Shot("result");
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());

  // The next round, watched: a mole partly risen shows only what is above the bottom line.
  ASSERT_NO_FATAL_FAILURE(StartRound());
  const Rect strip{0, bottom, x_.ScreenRect().right,
                   std::min(bottom + Px(12), x_.ScreenRect().bottom)};
  const QImage beneath = strip.Empty() ? QImage() : x_.Grab(strip);
  Rect place;
  Region shape;
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto w = x_.FindOne("frmBase");
        if (!w) return false;
        place = x_.Geometry(*w);
        shape = AsRegion(x_.Shape(*w));
        // Both read while the mole stood still, partly up: its outline shows, but not whole.
        return x_.Geometry(*w) == place && !shape.Empty() &&
               place.top > bottom - Px(kMoleHeight - 4);
      },
      10000))
      << "no mole seen rising";
  EXPECT_LE(place.top + shape.Bounds().bottom, bottom) << "the mole shows below the bottom line";
  EXPECT_EQ(shape, ShapeOf(0).Scaled(2).Intersect(Rect{0, 0, Px(kMoleWidth), bottom - place.top}))
      << "the outline at twice the size, cut at the line";
  if (!strip.Empty()) {
    EXPECT_EQ(x_.Grab(strip), beneath) << "below the line the screen is as it was";
  }
  Shot("mole-cut");

  // The menu on the bar, larger, and Quit.
  bool chosen = false;
  for (int opens = 0; opens < 3 && !chosen; ++opens) {
    if (opens > 0) std::printf("retry: the menu went away before Quit was chosen: opened again\n");
    chosen = TryOpenMenuOn(bar) && TryChoose(3);
  }
  ASSERT_TRUE(chosen) << "no menu stayed open long enough to choose Quit";
  EXPECT_EQ(game_.WaitForExit(Scaled(3000)), 0);
}

TEST_F(Scale2, TheMenuAndTheVersionDialogAreTwiceTheSize) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  EXPECT_TRUE(WaitForTrace("menu\tハイスコア | - | バージョン情報 | - | 終了", 100));
  // Three items of text at 18 points, each a line of 24-pixel type at least.
  const QFontMetrics larger(desktop::x11::ToQFont(desktop::Font{"ＭＳ Ｐゴシック", 18.0f}));
  const Rect menu = x_.Geometry(*MenuWindow());
  EXPECT_GE(menu.bottom - menu.top, 3 * larger.height()) << "the menu's text is larger";
  Shot("menu");
  ASSERT_NO_FATAL_FAILURE(Choose(2));

  const XWindow dialog = WaitForWindow(kVersionTitle, 5000);
  ASSERT_NE(dialog, 0u);
  const Rect d = ClientArea(dialog, Px(kDialogWidth), Px(kDialogHeight));
  EXPECT_EQ(d.right - d.left, Px(kDialogWidth));
  EXPECT_EQ(d.bottom - d.top, Px(kDialogHeight));
  // Centred in the game's pixels, then doubled.
  const Rect screen = x_.ScreenRect();
  EXPECT_EQ(d.left, Px((screen.right / Px(1) - kDialogWidth) / 2));
  EXPECT_EQ(d.top, Px((screen.bottom / Px(1) - kDialogHeight) / 2));
  const desktop::Picture& icon = forms::IconPicture();
  const Region iconArea = Region::FromRect(Rect{0, 0, Px(icon.width), Px(icon.height)});
  QImage shown;
  int wrong = 0;
  WaitFor(
      [&] {
        shown = x_.Grab(d);
        wrong = WrongPixels(shown, iconArea, icon, Px(12), Px(15));
        return wrong == 0;
      },
      3000);
  Shot("version");
  EXPECT_EQ(wrong, 0) << "Image1 shows the icon, each pixel a square";
  for (int x : {0, Px(kDialogWidth) / 2, Px(kDialogWidth) - 1}) {
    for (int y : {Px(58), Px(58) + 1})
      EXPECT_EQ(shown.pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
    for (int y : {Px(59), Px(59) + 1})
      EXPECT_EQ(shown.pixel(x, y), 0xFF000000u) << x << "," << y;
  }
  x_.Click(1, d.left + Px(231), d.top + Px(43));  // OK, where it is at twice the size
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000)) << "OK is not there";
  EXPECT_TRUE(AtPrompt());
  x_.Tap(0xff1b /* Escape */, 10);
  EXPECT_EQ(game_.WaitForExit(Scaled(3000)), 0);
}

}  // namespace
}  // namespace e2e
