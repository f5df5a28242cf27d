// The speech balloon: its outline from the balloon pieces, its lines, text and place.
#include "shape/talk_balloon.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/fake/fake_desktop.h"
#include "desktop/region.h"
#include "forms/forms.h"
#include "runtime/form.h"
#include "shape/region_tables.h"
#include "tests/game_fixture.h"
#include "tests/pixel_compare.h"

namespace {

using desktop::Argb;
using desktop::Rect;
using desktop::Region;
using desktop::fake::FakeDesktop;
using desktop::fake::FakeWindow;
using desktop::fake::ProgramEnded;
using runtime::Form;

using testing_support::Pixel;
using testing_support::PixelAt;
using testing_support::SamePixels;

constexpr Argb kWhite = desktop::Rgb(255, 255, 255);
constexpr Argb kBlack = desktop::Rgb(0, 0, 0);

// The anchor of every balloon here, in twips: pixel (200, 600) at 15 twips per pixel.
constexpr double kX = 3000;
constexpr double kY = 9000;

constexpr const char* kText = "ABCDEFGH";  // 40 pixels, 600 twips

// A balloon piece as the table holds it, moved right by whole pixels.
Region Piece(int id, int column = 0) {
  const auto& r = shape::RGN_TalkData[id - 10000];
  return Region::FromRects(std::span<const Rect>(r.rects, r.nCount)).Offset(column, 0);
}

class TalkBalloonTest : public testing_support::GameTest {
 protected:
  const FakeWindow& Balloon() const {
    const FakeWindow* w = fake_.Find("frmTalk");
    EXPECT_NE(w, nullptr);
    return *w;
  }
  // The outline layer: the one child window of the balloon.
  const FakeWindow& Layer() const {
    const auto children = fake_.Children(Balloon().id);
    EXPECT_EQ(children.size(), 1u);
    EXPECT_EQ(children.at(0), fake_.Find("frmTalk.MakeRGNTalkWindowWaku"));
    return *children.at(0);
  }
  PixelAt ImageOf(const FakeWindow& w) const {
    return [&w](int x, int y) -> Pixel { return w.image.At(x, y); };
  }
  // What the player sees of the balloon: the layer over the window, both cut to their outlines.
  PixelAt Composite() const {
    auto window = std::make_shared<FakeDesktop::Shown>(fake_.Seen("frmTalk"));
    auto layer = std::make_shared<FakeDesktop::Shown>(fake_.SeenWindow(Layer().id));
    return [window, layer](int x, int y) -> Pixel {
      if (!window->At(x, y)) return std::nullopt;
      if (x < layer->width && y < layer->height && layer->At(x, y)) return layer->At(x, y);
      return window->At(x, y);
    };
  }
  static int WidthPx(const FakeWindow& w) { return w.rect.right - w.rect.left; }
  static int HeightPx(const FakeWindow& w) { return w.rect.bottom - w.rect.top; }
};

// ---- the two sides at 15 twips per pixel, "ABCDEFGH" ----

struct SideCase {
  int side;
  int leftEnd, rightEnd, rightEndColumn;
  int leftEdge, rightEdge, rightEdgeColumn;
  Rect body;
  int lineFrom;  // first pixel column of both lines; they end before column 48
  float left;    // twips
  int tailX;     // the corner pixel the tail ends in, on row 17
};

const SideCase kSides[] = {
    {0, 10000, 10001, 48, 10004, 10005, 48, {8, 1, 48, 16}, 8, kX, 0},
    {1, 10002, 10003, 47, 10006, 10007, 47, {7, 1, 48, 16}, 7, kX - 825, 54},
};

TEST_F(TalkBalloonTest, BothSidesAssembleTheirPiecesAroundTheText) {
  for (const SideCase& c : kSides) {
    SCOPED_TRACE("side " + std::to_string(c.side));
    runtime::Unload(forms::frmTalk());
    Form& window = forms::frmTalk();

    shape::MakeRGNTalkWindow(window, kText, kX, kY, c.side);

    EXPECT_EQ(window.Width(), 825);
    EXPECT_EQ(window.Height(), 270);
    EXPECT_EQ(window.Left(), c.left);
    EXPECT_EQ(window.Top(), kY - 270);
    const int leftPx = static_cast<int>(c.left) / 15;
    EXPECT_EQ(Balloon().rect, (Rect{leftPx, 582, leftPx + 55, 600}));
    EXPECT_TRUE(Balloon().visible);
    EXPECT_EQ(window.Caption(), "MakeRGNTalkWindowTitle");
    EXPECT_EQ(Balloon().caption, "MakeRGNTalkWindowTitle");

    const Region outline =
        Piece(c.leftEnd).Union(Piece(c.rightEnd, c.rightEndColumn)).Union(Region::FromRect(c.body));
    EXPECT_EQ(window.WindowRgn(), outline);
    EXPECT_EQ(Balloon().region, outline);

    // The layer lies over the whole balloon and is black where its outline pieces are.
    const FakeWindow& layer = Layer();
    EXPECT_EQ(layer.rect, (Rect{0, 0, 55, 18}));
    EXPECT_TRUE(layer.visible);
    EXPECT_EQ(layer.region, Piece(c.leftEdge).Union(Piece(c.rightEdge, c.rightEdgeColumn)));
    EXPECT_TRUE(SamePixels(55, 18, ImageOf(layer), [](int, int) { return Pixel(kBlack); }));

    // The window itself is white but for the lines along the top and bottom rows of the body.
    EXPECT_TRUE(SamePixels(55, 18, ImageOf(Balloon()), [&](int x, int y) {
      const bool onLine = (y == 1 || y == 15) && x >= c.lineFrom && x < 48;
      return Pixel(onLine ? kBlack : kWhite);
    }));
    ASSERT_EQ(Balloon().image.Texts().size(), 1u);
    const desktop::fake::TextRun& run = Balloon().image.Texts()[0];
    EXPECT_EQ(run.text, kText);
    EXPECT_EQ(run.x, 8);
    EXPECT_EQ(run.y, 3);
    EXPECT_EQ(run.font.name, "ＭＳ Ｐゴシック");
    EXPECT_EQ(run.font.size, 8.25f);
    EXPECT_EQ(run.color, kBlack);
  }
}

TEST_F(TalkBalloonTest, BalloonShowsWhiteInsideABlackOutlineThatEndsInTheTail) {
  for (const SideCase& c : kSides) {
    SCOPED_TRACE("side " + std::to_string(c.side));
    runtime::Unload(forms::frmTalk());
    shape::MakeRGNTalkWindow(forms::frmTalk(), kText, kX, kY, c.side);

    const Region& outline = *Balloon().region;
    const Region& edge = *Layer().region;
    const PixelAt seen = Composite();
    auto inside = [&](int x, int y) { return outline.Contains(x, y); };

    EXPECT_TRUE(SamePixels(55, 18, seen, [&](int x, int y) -> Pixel {
      if (!inside(x, y)) return std::nullopt;
      const bool line = (y == 1 || y == 15) && x >= c.lineFrom && x < 48;
      return edge.Contains(x, y) || line ? kBlack : kWhite;
    }));
    // Every pixel of the balloon next to the outside is part of the black outline.
    EXPECT_TRUE(SamePixels(55, 18, seen, [&](int x, int y) -> Pixel {
      if (!inside(x, y)) return std::nullopt;
      const bool border =
          !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      return border ? Pixel(kBlack) : seen(x, y);
    }));
    // The tail runs down into the corner pixel; row 0 belongs to no piece.
    EXPECT_EQ(seen(c.tailX, 17), kBlack);
    EXPECT_EQ(seen(54 - c.tailX, 17), std::nullopt);
    for (int x = 0; x < 55; ++x)
      EXPECT_EQ(seen(x, 0), std::nullopt) << x;
  }
}

TEST_F(TalkBalloonTest, AtTwelveTwipsPerPixelThePiecesKeepTheirTwipsOffsets) {
  fake_.SetScreen(1024, 768, 12);
  Form& window = forms::frmTalk();

  // "ABCDEFGH" is 480 twips here; the balloon is 705 twips, which the window holds as 58 pixels.
  shape::MakeRGNTalkWindow(window, kText, kX, kY, 1);

  EXPECT_EQ(Balloon().rect, (Rect{192, 727, 250, 749}));
  // 10003 at 585 twips and 10007 at 598 twips no longer meet in one column.
  EXPECT_EQ(window.WindowRgn(),
            Piece(10002).Union(Piece(10003, 48)).Union(Region::FromRect(Rect{8, 1, 50, 16})));
  EXPECT_EQ(Layer().region, Piece(10006).Union(Piece(10007, 49)));
  // Lines from 105 twips to the read-back width less 105, at ty and at the height less 3 ty.
  EXPECT_TRUE(SamePixels(58, 22, ImageOf(Balloon()), [](int x, int y) {
    const bool onLine = (y == 1 || y == 19) && x >= 8 && x < 49;
    return Pixel(onLine ? kBlack : kWhite);
  }));
  ASSERT_EQ(Balloon().image.Texts().size(), 1u);
  EXPECT_EQ(Balloon().image.Texts()[0].x, 10);
  EXPECT_EQ(Balloon().image.Texts()[0].y, 4);
}

// ---- widths ----

TEST_F(TalkBalloonTest, WidthFollowsTheTextWithoutLimit) {
  struct Case {
    const char* what;
    std::string text;
    int textPx;
  };
  std::string longText;
  for (int i = 0; i < 110; ++i)
    longText += "あ";
  const Case cases[] = {
      {"empty: the ends meet", "", 0},
      {"wider than the screen", longText, 1100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime::Unload(forms::frmTalk());
    Form& window = forms::frmTalk();

    shape::MakeRGNTalkWindow(window, c.text, kX, kY, 0);

    EXPECT_EQ(window.Width(), 15.0f * static_cast<float>(c.textPx) + 225);
    EXPECT_EQ(window.Height(), 270);
    const int width = c.textPx + 15;
    EXPECT_EQ(WidthPx(Balloon()), width);
    EXPECT_EQ(WidthPx(Layer()), width);
    const int rightColumn = c.textPx + 8;
    EXPECT_EQ(window.WindowRgn(), Piece(10000)
                                      .Union(Piece(10001, rightColumn))
                                      .Union(Region::FromRect(Rect{8, 1, rightColumn, 16})));
    EXPECT_EQ(Layer().region, Piece(10004).Union(Piece(10005, rightColumn)));
    EXPECT_TRUE(SamePixels(width, 18, ImageOf(Balloon()), [&](int x, int y) {
      const bool onLine = (y == 1 || y == 15) && x >= 8 && x < rightColumn;
      return Pixel(onLine ? kBlack : kWhite);
    }));
    EXPECT_EQ(window.Left(), kX);
    ASSERT_EQ(Balloon().image.Texts().size(), 1u);
    EXPECT_EQ(Balloon().image.Texts()[0].text, c.text);
  }
}

// ---- other sides ----

TEST_F(TalkBalloonTest, AnyOtherSideGivesAnUnshapedWhiteRectangleAtX) {
  for (int side : {2, -1}) {
    SCOPED_TRACE("side " + std::to_string(side));
    runtime::Unload(forms::frmTalk());
    Form& window = forms::frmTalk();

    shape::MakeRGNTalkWindow(window, kText, kX, kY, side);

    EXPECT_EQ(window.WindowRgn(), std::nullopt);
    EXPECT_EQ(Balloon().region, std::nullopt);
    EXPECT_EQ(Balloon().rect, (Rect{200, 582, 255, 600}));
    EXPECT_TRUE(Balloon().visible);
    EXPECT_TRUE(SamePixels(55, 18, ImageOf(Balloon()), [](int, int) { return Pixel(kWhite); }));
    ASSERT_EQ(Balloon().image.Texts().size(), 1u);
    EXPECT_EQ(Balloon().image.Texts()[0].text, kText);
    EXPECT_EQ(Layer().region, std::nullopt);
    EXPECT_TRUE(SamePixels(55, 18, Composite(), [](int, int) -> Pixel { return Pixel(kBlack); }));
  }
}

// ---- the piece table ----

TEST_F(TalkBalloonTest, FirstBalloonFillsThePieceTableAndTheSecondLeavesItAlone) {
  ASSERT_EQ(shape::RGN_TalkDataReady, 0);
  ASSERT_EQ(shape::RGN_TalkData[0].nCount, 0u);

  shape::MakeRGNTalkWindow(forms::frmTalk(), kText, kX, kY, 0);
  EXPECT_EQ(shape::RGN_TalkDataReady, -1);
  EXPECT_EQ(shape::RGN_TalkData[7].nCount, 15u);
  const Region first = *forms::frmTalk().WindowRgn();

  // The plain left end only serves side 1: blank it, and a second side-0 balloon must not
  // write the table again.
  runtime::Unload(forms::frmTalk());
  shape::RGN_TalkData[2] = shape::RGN_TalkRecord{};
  shape::MakeRGNTalkWindow(forms::frmTalk(), kText, kX, kY, 0);

  EXPECT_EQ(shape::RGN_TalkData[2].nCount, 0u);
  EXPECT_EQ(shape::RGN_TalkData[2].dwSize, 0u);
  EXPECT_EQ(forms::frmTalk().WindowRgn(), first);
  EXPECT_EQ(Layer().region, Piece(10004).Union(Piece(10005, 48)));
}

TEST_F(TalkBalloonTest, PendingEventsRunOnlyOnceTheBalloonIsComplete) {
  Form& mole = forms::frmMain();
  mole.Show();
  std::vector<std::string> seenByClick;
  mole.onMouseDown = [&](int, int, float, float) {
    const FakeWindow& b = Balloon();
    seenByClick.push_back(std::string(b.visible ? "shown" : "hidden") +
                          (b.region && !b.region->Empty() ? ", shaped" : ", unshaped") + ", " +
                          std::to_string(b.image.Texts().size()) + " text");
  };
  fake_.RightClickOn("frmMain", 0);

  shape::MakeRGNTalkWindow(forms::frmTalk(), kText, kX, kY, 0);

  EXPECT_EQ(seenByClick, std::vector<std::string>{"shown, shaped, 1 text"});
}

// ---- refused regions ----

TEST_F(TalkBalloonTest, RefusedPieceEndsTheProgramWithItsMessage) {
  forms::frmMenu();  // its unload would end the program through its own handler
  Form& window = forms::frmTalk();
  const std::vector<Form*> loaded = runtime::LoadedForms();
  fake_.FailRegionsAfter(0);

  EXPECT_THROW(shape::MakeRGNTalkWindow(window, kText, kX, kY, 0), ProgramEnded);

  ASSERT_EQ(fake_.Boxes().size(), 1u);
  EXPECT_EQ(fake_.Boxes()[0].text, "It failed in plastic surgery of a window.");
  EXPECT_EQ(fake_.Boxes()[0].title, "taskmole");
  EXPECT_EQ(runtime::LoadedForms(), loaded);
  EXPECT_FALSE(Balloon().visible);
}

TEST_F(TalkBalloonTest, RefusedBodyIsIgnoredAndTheEndsStay) {
  Form& window = forms::frmTalk();
  fake_.FailRegionsAfter(4);  // the four pieces go through; the body's hand-over is refused

  shape::MakeRGNTalkWindow(window, kText, kX, kY, 0);

  EXPECT_TRUE(fake_.Boxes().empty());
  const Region ends = Piece(10000).Union(Piece(10001, 48));
  EXPECT_EQ(window.WindowRgn(), ends);
  EXPECT_EQ(Balloon().region, ends);
  EXPECT_TRUE(Balloon().visible);
  EXPECT_EQ(Balloon().rect, (Rect{200, 582, 255, 600}));
  ASSERT_EQ(Balloon().image.Texts().size(), 1u);
}

}  // namespace
