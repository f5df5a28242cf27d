// Dressing windows as the picture shapes: size, region, offsets, painting and the two failures.
#include "shape/shaping.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "forms/pictures.h"
#include "runtime/form.h"
#include "shape/region_tables.h"
#include "tests/game_fixture.h"
#include "tests/pixel_compare.h"

namespace {

using desktop::Argb;
using desktop::Rect;
using desktop::Region;
using desktop::fake::ProgramEnded;
using runtime::Form;
using shape::kPaintPicture;
using shape::kSetRegion;
using shape::kSizeToPicture;

using testing_support::Pixel;
using testing_support::PixelAt;
using testing_support::SamePixels;

// A stored shape as the tables hold it, moved by whole pixels.
Region StoredShape(int id, int dx = 0, int dy = 0) {
  std::span<const Rect> rects;
  // Ids from 10000 up index the balloon table, so 10007 is its entry 7; lower ids index the
  // picture table directly. The id is not range-checked here. The table must already have been
  // filled by a call into the shape code, because an entry with a count of 0 yields an empty
  // region and the comparison would mean nothing.
  if (id >= 10000) {
    const auto& r = shape::RGN_TalkData[id - 10000];
    rects = {r.rects, r.nCount};
  } else {
    const auto& r = shape::RGN_PictureData[id];
    rects = {r.rects, r.nCount};
  }
  return Region::FromRects(rects).Offset(dx, dy);
}

// Checks the ready flag together with the rectangle counts of two entries, so a flag set without
// the data being filled in does not pass.
bool TableIsFilled() {
  return shape::RGN_PictureDataReady == -1 && shape::RGN_PictureData[0].nCount == 11 &&
         shape::RGN_PictureData[3].nCount == 1;
}

class ShapingTest : public testing_support::GameTest {
 protected:
  const desktop::fake::FakeWindow& Native(const Form& form) const {
    const auto* w = fake_.Find(form.Name());
    EXPECT_NE(w, nullptr);
    return *w;
  }
  // What the window shows inside its outline; none outside.
  PixelAt Shows(const Form& form) const {
    // The function returned outlives this call, so it shares ownership of what the window showed;
    // copies of it use the same object instead of asking the desktop again for each pixel.
    auto seen = std::make_shared<desktop::fake::FakeDesktop::Shown>(fake_.Seen(form.Name()));
    return [seen](int x, int y) { return seen->At(x, y); };
  }
  // The window's persistent image, the cut-away parts included.
  PixelAt Image(const Form& form) const {
    // Holds a pointer to the fake's window, not a copy: pixels are looked up at the time of
    // comparison, so the window must still be loaded then.
    const auto* w = &Native(form);
    return [w](int x, int y) -> Pixel { return w->image.At(x, y); };
  }
};

// ---- dressing a fresh window ----

struct PictureCase {
  int id;
  Form& (*form)();
  float width, height;  // twips
};

TEST_F(ShapingTest, ShowShapeWithPaintSizesShapesAndPaintsThePictureInsideTheOutline) {
  // Sizes are in twips at 15 to the pixel: 450 x 435 is a picture of 30 x 29 pixels, 480 x 285 one
  // of 32 x 19.
  const PictureCase cases[] = {
      {0, forms::frmMain, 450, 435},
      {1, forms::frmBase, 450, 435},
      {3, forms::frmSCO, 480, 285},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE("shape " + std::to_string(c.id));
    Form& window = c.form();
    shape::RGN_ShowShape(c.id, window, true);

    EXPECT_TRUE(TableIsFilled());
    EXPECT_EQ(window.Width(), c.width);
    EXPECT_EQ(window.Height(), c.height);
    const desktop::Picture& picture = forms::ShapePicture(c.id);
    EXPECT_EQ(Native(window).rect.right - Native(window).rect.left, picture.width);
    EXPECT_EQ(Native(window).rect.bottom - Native(window).rect.top, picture.height);
    const Region outline = StoredShape(c.id);
    // The region is checked twice, once as the form reports it and once as the desktop's window
    // holds it, since either could be right without the other.
    EXPECT_EQ(window.WindowRgn(), outline);
    EXPECT_EQ(Native(window).region, outline);
    EXPECT_TRUE(SamePixels(picture.width, picture.height, Shows(window), [&](int x, int y) {
      // An empty Pixel asks for nothing to be shown at that point, so a window left rectangular
      // fails here even if the picture itself is right.
      return outline.Contains(x, y) ? Pixel(picture.At(x, y)) : std::nullopt;
    }));
    // The paint is clipped: outside the outline the image keeps what clearing left there.
    const desktop::Picture* own = window.Design().picture;
    EXPECT_TRUE(SamePixels(picture.width, picture.height, Image(window), [&](int x, int y) {
      if (outline.Contains(x, y)) return Pixel(picture.At(x, y));
      return Pixel(own != nullptr ? own->At(x, y) : window.BackColor());
    }));
  }
  // Dressing windows fills only the picture shapes; the balloon pieces wait for a balloon.
  EXPECT_EQ(shape::RGN_TalkDataReady, 0);
  EXPECT_EQ(shape::RGN_TalkData[0].nCount, 0u);
}

TEST_F(ShapingTest, ShowShapeWithoutPaintGivesTheDigitBarItsOutlineOverTheBackground) {
  Form& window = forms::frmMain();
  shape::RGN_ShowShape(2, window, false);

  EXPECT_TRUE(TableIsFilled());
  // 5010 x 225 twips are the 334 x 15 pixels compared below.
  EXPECT_EQ(window.Width(), 5010);
  EXPECT_EQ(window.Height(), 225);
  const Region outline = StoredShape(2);
  EXPECT_EQ(window.WindowRgn(), outline);
  EXPECT_EQ(Native(window).region, outline);
  const Argb background = window.BackColor();
  EXPECT_TRUE(SamePixels(334, 15, Shows(window), [&](int x, int y) {
    return outline.Contains(x, y) ? Pixel(background) : std::nullopt;
  }));
  // Nothing painted anywhere, not even where the outline cuts the window away.
  EXPECT_TRUE(SamePixels(334, 15, Image(window), [&](int, int) { return Pixel(background); }));
}

TEST_F(ShapingTest, NoFlagsOnlyFillsTheTableAndClears) {
  Form& window = forms::frmMain();
  const Argb background = window.BackColor();
  const int width = 440, height = 799;  // the designed 6600 x 11985 twips
  // Leaves a line and a text behind. The fake image lists its texts apart from its pixels, so the
  // checks after clearing look at both.
  auto drawSomething = [&] {
    window.Line(0, 0, 600, 600, desktop::Rgb(0, 0, 0));
    window.Print("ABC");
  };

  // A fresh window: no size and no region come from the shape.
  drawSomething();
  shape::RGN_ApplyShape(0, window, 0, 0, 0, false);
  EXPECT_TRUE(TableIsFilled());
  EXPECT_EQ(window.Width(), 6600);
  EXPECT_EQ(window.Height(), 11985);
  EXPECT_EQ(window.WindowRgn(), std::nullopt);
  EXPECT_EQ(Native(window).region, std::nullopt);
  EXPECT_TRUE(
      SamePixels(width, height, Image(window), [&](int, int) { return Pixel(background); }));
  EXPECT_TRUE(Native(window).image.Texts().empty());

  // A dressed window keeps its size and outline and loses its picture.
  shape::RGN_ShowShape(3, window, true);
  drawSomething();
  // The id is 0 while the window wears shape 3. Without flags the id must not matter: had it been
  // used, the size would become 450 x 435 and the outline that of shape 0.
  shape::RGN_ApplyShape(0, window, 0, 0, 0, false);
  EXPECT_EQ(window.Width(), 480);
  EXPECT_EQ(window.Height(), 285);
  EXPECT_EQ(window.WindowRgn(), StoredShape(3));
  EXPECT_TRUE(SamePixels(32, 19, Image(window), [&](int, int) { return Pixel(background); }));
  EXPECT_TRUE(Native(window).image.Texts().empty());
}

// ---- regions: uniting and offsets ----

TEST_F(ShapingTest, UniteAddsToTheWindowsOwnRegionAndReplaceDropsIt) {
  struct Case {
    const char* what;
    std::optional<int> before;  // the shape the window has already, if any
    int id;
    bool unite;
    // Ids whose stored shapes, united, make up the region wanted: {3, 0} is shape 3 together with
    // shape 0.
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"united with no region: the shape alone", std::nullopt, 3, true, {3}},
      {"replacing", 3, 0, false, {0}},
      {"united", 3, 0, true, {3, 0}},
      {"united with itself", 0, 0, true, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a window without a region, and the one from the case before still has its
    // own. Unloading it makes the next frmMain() call load a fresh one.
    runtime::Unload(forms::frmMain());
    Form& window = forms::frmMain();
    if (c.before) shape::RGN_ApplyShape(*c.before, window, kSetRegion, 0, 0, false);
    ASSERT_EQ(window.WindowRgn().has_value(), c.before.has_value());

    shape::RGN_ApplyShape(c.id, window, kSetRegion, 0, 0, c.unite);

    Region expected;
    for (int id : c.expected)
      expected = expected.Union(StoredShape(id));
    EXPECT_EQ(window.WindowRgn(), expected);
    EXPECT_EQ(Native(window).region, expected);
  }
}

TEST_F(ShapingTest, OffsetsInTwipsBecomeWholePixelsRoundedThenTruncated) {
  struct Case {
    float twipsPerPixel;
    double x, y;
    int dx, dy;
  };
  // Twips are rounded to whole ones, then divided and cut towards zero. At 12 to the pixel 35.5
  // becomes 36, which gives 3, where dividing first would give 2.96 and so 2; 34.5 stays below 36
  // and gives 2, though the quotient is nearer 3. At 15, -22 gives -1, where rounding down would
  // give -2.
  const Case cases[] = {
      {15, 7, 7, 0, 0},       {15, 22, 0, 1, 0},      {15, -22, 0, -1, 0},
      {15, 0, -22, 0, -1},    {15, 540, 540, 36, 36}, {15, -540, -30, -36, -2},
      {12, 34.5, 35.5, 2, 3}, {12, 35.5, 34.5, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " twips at " << c.twipsPerPixel);
    fake_.SetScreen(1024, 768, c.twipsPerPixel);
    Form& window = forms::frmMain();

    // The window stays loaded from case to case, so the region has to replace the last one;
    // uniting would pile up the offsets.
    shape::RGN_ApplyShape(0, window, kSetRegion, c.x, c.y, false);
    EXPECT_EQ(window.WindowRgn(), StoredShape(0, c.dx, c.dy));
    // The same offsets go through the function that builds a region without a window, which must
    // convert them alike.
    EXPECT_EQ(shape::RGN_CreateRegion(1, c.x, c.y), StoredShape(1, c.dx, c.dy));
  }
}

TEST_F(ShapingTest, PaintingAtANegativeOffsetMovesPictureAndClipTogether) {
  Form& window = forms::frmSCO();
  const desktop::Picture& picture = forms::ShapePicture(3);

  // -30, -15 twips: two pixels left, one up. Whatever falls off the top-left is cut by the window.
  shape::RGN_ApplyShape(3, window, kSizeToPicture | kSetRegion | kPaintPicture, -30, -15, false);

  const Region outline = StoredShape(3, -2, -1);
  EXPECT_EQ(window.WindowRgn(), outline);
  // The unmoved outline spans (1, 1) to (31, 18); moved by (-2, -1), its leftmost column lies at
  // -1, outside the window.
  EXPECT_EQ(outline.Bounds(), (Rect{-1, 0, 29, 17}));
  EXPECT_TRUE(SamePixels(32, 19, Shows(window), [&](int x, int y) {
    // Window pixel (x, y) must show picture pixel (x + 2, y + 1). If only the clip moved, it would
    // show picture pixel (x, y) instead.
    return outline.Contains(x, y) ? Pixel(picture.At(x + 2, y + 1)) : std::nullopt;
  }));
}

TEST_F(ShapingTest, SizeToPictureSetsOnlyThePictureShapesSizes) {
  struct Case {
    int id;
    float width, height;  // twips afterwards
  };
  // The last four ids have no picture size: the window keeps the 1500 x 900 it was given, and even
  // -1 ends nothing here, unlike when a region is asked for.
  const Case cases[] = {
      {0, 450, 435},  {1, 450, 435},      {2, 5010, 225},     {3, 480, 285},
      {4, 1500, 900}, {10000, 1500, 900}, {10007, 1500, 900}, {-1, 1500, 900},
  };
  Form& window = forms::frmMain();
  for (const Case& c : cases) {
    SCOPED_TRACE("shape " + std::to_string(c.id));
    // Set anew for each case; otherwise an id that changes nothing would show the size left by the
    // one before.
    window.SetWidth(1500);
    window.SetHeight(900);
    shape::RGN_SizeToPicture(c.id, window);
    EXPECT_EQ(window.Width(), c.width);
    EXPECT_EQ(window.Height(), c.height);
  }
}

// ---- failures ----

struct FailureCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  int id;
  int flags;
  // Makes the desktop refuse regions from the very first one, so that a valid id fails too.
  bool refuseRegions;
  const char* message;
};

constexpr const char* kReading = "It failed in reading of region data.";
constexpr const char* kSurgery = "It failed in plastic surgery of a window.";

class ShapingFailureTest : public ShapingTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ShapingFailureTest, ShowsItsMessageAndEndsWithoutUnloadingAnything) {
  const FailureCase& c = GetParam();
  // The menu's host: unloading it would end the program through its own handler.
  forms::frmMenu();
  Form& window = forms::frmMain();
  // Taken once both forms are loaded, so the comparison at the end shows that the failure unloaded
  // neither.
  const std::vector<Form*> loaded = runtime::LoadedForms();
  if (c.refuseRegions) fake_.FailRegionsAfter(0);

  bool ended = false;
  ProgramEnded how;
  // The fake desktop ends the program by throwing, which brings control back here; the exception
  // is copied out so that its status and text can be checked after the handler.
  try {
    shape::RGN_ApplyShape(c.id, window, c.flags, 0, 0, false);
  } catch (const ProgramEnded& e) {
    ended = true;
    how = e;
  }

  EXPECT_TRUE(ended);
  // A failure: exit status 1 and the box's text on standard error.
  EXPECT_EQ(how.status, 1);
  EXPECT_EQ(how.why, c.message);
  ASSERT_EQ(fake_.Boxes().size(), 1u);
  EXPECT_EQ(fake_.Boxes()[0].text, c.message);
  EXPECT_EQ(fake_.Boxes()[0].title, "taskmole");
  EXPECT_EQ(runtime::LoadedForms(), loaded);
  EXPECT_TRUE(std::ranges::any_of(runtime::LoadedForms(),
                                  [](const Form* f) { return f->Name() == "frmMenu"; }));
  // No region may be left on the window, even where sizing and painting were asked for along with
  // it.
  EXPECT_EQ(window.WindowRgn(), std::nullopt);
  EXPECT_EQ(Native(window).region, std::nullopt);
}

// Bad ids and the empty entry give the reading message, a refused region the other one. The clip
// case sets the paint flag alone: painting needs the shape's region as well, so it fails in the
// same way.
INSTANTIATE_TEST_SUITE_P(
    Shaping, ShapingFailureTest,
    ::testing::Values(FailureCase{"EmptyRecordAsRegion", 4, kSetRegion, false, kReading},
                      FailureCase{"EmptyRecordAsClip", 4, kPaintPicture, false, kReading},
                      FailureCase{"PastThePictureTable", 5, kSetRegion, false, kReading},
                      FailureCase{"Negative", -1, kSetRegion, false, kReading},
                      FailureCase{"PastTheBalloonTable", 10008, kSetRegion, false, kReading},
                      FailureCase{"RegionRefused", 0, kSetRegion, true, kSurgery},
                      FailureCase{"RegionRefusedWhileDressing", 0,
                                  kSizeToPicture | kSetRegion | kPaintPicture, true, kSurgery}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
