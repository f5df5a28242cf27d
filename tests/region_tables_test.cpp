/*
 * Checks the region records built into the program and the pictures whose outlines they hold. Two
 * global tables, ids 0 to 4 and 10000 to 10007, are filled by separate init calls; RecordView
 * gives both record kinds one face, so the same checks of header, band form, bounds and raw bytes
 * run over either. Tests that need filled tables use the fixture, which resets, fills and resets
 * again; those that need empty ones call the reset themselves. The outlines are then compared with
 * the pictures pixel by pixel, as sets of points.
 */
#include "shape/region_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "desktop/picture.h"
#include "desktop/region.h"
#include "forms/pictures.h"

namespace {

using desktop::Rect;
using shape::RGN_PictureData;
using shape::RGN_TalkData;

// What a test needs of either record kind.
struct RecordView {
  // Copied when the view is made, while slots and bytes look into the live record. After a reset
  // or an init, take a new view, or the count no longer fits the slots.
  std::uint32_t dwSize, iType, nCount, nRgnSize;
  Rect rcBound;
  std::span<const Rect> slots;
  std::span<const std::uint8_t> bytes;  // the whole record

  // Cut to the slots there are, because first() with a larger number is undefined: a wrong count
  // then fails a comparison instead of reading past the record.
  std::span<const Rect> InUse() const {
    return slots.first(std::min<std::size_t>(nCount, slots.size()));
  }
};

// The result points into r, so r must be an element of a table, not a temporary.
template <typename Record>
RecordView View(const Record& r) {
  return {r.dwSize,
          r.iType,
          r.nCount,
          r.nRgnSize,
          r.rcBound,
          r.rects,
          {reinterpret_cast<const std::uint8_t*>(&r), sizeof r}};
}

// The id is not checked: it must be 0 to 4 or 10000 to 10007. 10004, for example, is entry 4 of
// the talk table.
RecordView RecordOf(int id) {
  return id >= 10000 ? View(RGN_TalkData[id - 10000]) : View(RGN_PictureData[id]);
}

bool AllZero(std::span<const std::uint8_t> bytes) {
  return std::ranges::all_of(bytes, [](std::uint8_t b) { return b == 0; });
}

// Looks at whole records, so a rectangle left behind in a slot past the count is noticed too.
// Record 4 is included.
bool AllRecordsZero() {
  for (int id = 0; id <= 4; ++id) {
    if (!AllZero(RecordOf(id).bytes)) {
      return false;
    }
  }
  for (int id = 10000; id <= 10007; ++id) {
    if (!AllZero(RecordOf(id).bytes)) {
      return false;
    }
  }
  return true;
}

// Id 4 is left out: its record stays zero after both inits, so it has no rectangles to look at.
constexpr int kAllShapes[] = {0, 1, 2, 3, 10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007};

class RegionTablesTest : public ::testing::Test {
 protected:
  // The reset comes first so that bytes left by an earlier test cannot pass for something the
  // inits wrote.
  void SetUp() override {
    shape::ResetRegionTables();
    shape::RGN_InitPictureData();
    shape::RGN_InitTalkData();
  }
  void TearDown() override { shape::ResetRegionTables(); }
};

// Does without the fixture, because it must see the tables between one init and the next.
TEST(RegionTablesLifecycle, EachInitFillsOnlyItsOwnTableAndSetsNoFlag) {
  shape::ResetRegionTables();
  EXPECT_TRUE(AllRecordsZero());
  EXPECT_EQ(shape::RGN_PictureDataReady, 0);
  EXPECT_EQ(shape::RGN_TalkDataReady, 0);

  shape::RGN_InitPictureData();
  EXPECT_EQ(RecordOf(0).nCount, 11u);
  EXPECT_TRUE(AllZero(RecordOf(4).bytes));
  for (int id = 10000; id <= 10007; ++id) {
    EXPECT_TRUE(AllZero(RecordOf(id).bytes)) << id;
  }
  EXPECT_EQ(shape::RGN_PictureDataReady, 0);

  shape::RGN_InitTalkData();
  EXPECT_EQ(RecordOf(10000).nCount, 9u);
  EXPECT_EQ(shape::RGN_TalkDataReady, 0);

  // Neither init touches the flags, so they are set by hand here; at 0 they would pass the checks
  // below even if the reset ignored them.
  shape::RGN_PictureDataReady = -1;
  shape::RGN_TalkDataReady = -1;
  shape::ResetRegionTables();
  EXPECT_TRUE(AllRecordsZero());
  EXPECT_EQ(shape::RGN_PictureDataReady, 0);
  EXPECT_EQ(shape::RGN_TalkDataReady, 0);
}

struct Expected {
  int id;
  std::uint32_t nCount;
  Rect rcBound;
};

TEST_F(RegionTablesTest, HeadersHoldTheStoredCountsSizesAndBounds) {
  const Expected expected[] = {
      {0, 11, {9, 5, 28, 27}},    {1, 8, {9, 6, 28, 27}},     {2, 102, {2, 4, 331, 12}},
      {3, 1, {1, 1, 31, 18}},     {10000, 9, {0, 1, 8, 18}},  {10001, 9, {0, 1, 7, 16}},
      {10002, 9, {0, 1, 7, 16}},  {10003, 9, {0, 1, 8, 18}},  {10004, 15, {0, 1, 8, 18}},
      {10005, 11, {0, 1, 7, 16}}, {10006, 11, {0, 1, 7, 16}}, {10007, 15, {0, 1, 8, 18}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    const RecordView r = RecordOf(e.id);
    EXPECT_EQ(r.dwSize, 32u);
    EXPECT_EQ(r.iType, 1u);
    EXPECT_EQ(r.nCount, e.nCount);
    // A rectangle is four 32-bit numbers, 16 bytes: the 11 of shape 0 make 176. The 32 bytes of
    // the header are not counted.
    EXPECT_EQ(r.nRgnSize, 16 * e.nCount);
    EXPECT_EQ(r.rcBound, e.rcBound);
  }
  EXPECT_TRUE(AllZero(RecordOf(4).bytes));
}

TEST_F(RegionTablesTest, SlotsPastTheCountStayZero) {
  for (int id : kAllShapes) {
    const RecordView r = RecordOf(id);
    const auto unused = std::as_bytes(r.slots.subspan(r.nCount));
    EXPECT_TRUE(std::ranges::all_of(unused, [](std::byte b) { return b == std::byte{0}; })) << id;
  }
}

// Band form: rectangles run from top to bottom, and from left to right within a band, where all
// share one top and one bottom.
TEST_F(RegionTablesTest, RectanglesAreInBandForm) {
  for (int id : kAllShapes) {
    SCOPED_TRACE(id);
    const std::span<const Rect> rects = RecordOf(id).InUse();
    ASSERT_FALSE(rects.empty());
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const Rect& r = rects[i];
      EXPECT_FALSE(r.Empty()) << "slot " << i;
      if (i == 0) {
        continue;
      }
      const Rect& prev = rects[i - 1];
      if (r.top == prev.top) {
        EXPECT_EQ(r.bottom, prev.bottom) << "slot " << i;
        // Strictly greater, since two spans that touch would have to be one rectangle. Bands may
        // meet, hence the weaker test below.
        EXPECT_GT(r.left, prev.right) << "slot " << i << " overlaps or touches its neighbour";
      } else {
        EXPECT_GE(r.top, prev.bottom) << "slot " << i << " starts inside the band above";
      }
    }
  }
}

TEST_F(RegionTablesTest, BoundEqualsTheBoundingBoxOfTheRectangles) {
  for (int id : kAllShapes) {
    const RecordView r = RecordOf(id);
    // Starts from a real rectangle, not from zeros: a zero box would hold left and top at 0, and
    // the mole's bound of 9,5,28,27 could not come out.
    Rect box = r.InUse().front();
    for (const Rect& s : r.InUse()) {
      box = {std::min(box.left, s.left), std::min(box.top, s.top), std::max(box.right, s.right),
             std::max(box.bottom, s.bottom)};
    }
    EXPECT_EQ(r.rcBound, box) << id;
  }
}

TEST_F(RegionTablesTest, RecordBytesAreTheRegionDataBlockInPlace) {
  // Header plus rectangles: shape 0 has 32 + 16 * 11 = 208 bytes, shape 10004 has 32 + 16 * 15 =
  // 272. Record 4, still zero, gives 0 bytes but is a known id.
  const std::pair<int, std::size_t> sizes[] = {
      {0, 208},     {1, 160},     {2, 32 + 1632}, {3, 48},      {4, 0},
      {10000, 176}, {10004, 272}, {10005, 208},   {10007, 272},
  };
  for (const auto& [id, size] : sizes) {
    const auto bytes = shape::RGN_RecordBytes(id);
    ASSERT_TRUE(bytes.has_value()) << id;
    EXPECT_EQ(bytes->size(), size) << id;
    // The same address, not merely equal bytes: the block is the record itself, without a copy.
    EXPECT_EQ(bytes->data(), RecordOf(id).bytes.data()) << id;
  }

  // Little-endian header, then slot 0 of the mole: 32, 1, 11, 176, bound 9,5,28,27, 16,5,20,6.
  const auto mole = *shape::RGN_RecordBytes(0);
  std::vector<std::int32_t> words(mole.size() / 4);
  std::memcpy(words.data(), mole.data(), words.size() * 4);
  const std::vector<std::int32_t> head(words.begin(), words.begin() + 12);
  EXPECT_EQ(head, (std::vector<std::int32_t>{32, 1, 11, 176, 9, 5, 28, 27, 16, 5, 20, 6}));
  // The words above are read in the machine's own byte order; these two bytes pin the low byte
  // first.
  EXPECT_EQ(mole[0], 32);
  EXPECT_EQ(mole[1], 0);
}

TEST(RegionTablesLookup, IdsOutsideBothTablesAreRejected) {
  // 5, 9999 and 10008 lie just outside the two ranges. INT_MIN is there because taking 10000 from
  // it before a range check would overflow.
  for (int id : {INT_MIN, -1, 5, 9999, 10008, INT_MAX}) {
    EXPECT_FALSE(shape::RGN_RecordBytes(id).has_value()) << id;
  }
}

// An unfilled record of a known id gives an empty span, which callers can tell from the nullopt of
// an unknown id.
TEST(RegionTablesLookup, UnfilledRecordsGiveNoBytes) {
  shape::ResetRegionTables();
  for (int id : kAllShapes) {
    const auto bytes = shape::RGN_RecordBytes(id);
    ASSERT_TRUE(bytes.has_value()) << id;
    EXPECT_TRUE(bytes->empty()) << id;
  }
}

// Pixels covered by a shape's rectangles, as (x, y); a rectangle reaching outside the
// picture shows up as pixels the picture cannot match.
std::set<std::pair<int, int>> Covered(std::span<const Rect> rects) {
  std::set<std::pair<int, int>> pixels;
  for (const Rect& r : rects) {
    // Right and bottom are exclusive: a rectangle 16,5,20,6 gives the four pixels 16 to 19 of row
    // 5.
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        pixels.insert({x, y});
      }
    }
  }
  return pixels;
}

std::set<std::pair<int, int>> NotBackground(const desktop::Picture& p) {
  std::set<std::pair<int, int>> pixels;
  // The corner pixel decides the background colour, so a picture's drawing must not reach it.
  // Pixels of that colour inside the drawing count as background as well, which is how the mole's
  // eyes become holes.
  const desktop::Argb background = p.At(0, 0);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (p.At(x, y) != background) {
        pixels.insert({x, y});
      }
    }
  }
  return pixels;
}

std::vector<std::pair<int, int>> Minus(const std::set<std::pair<int, int>>& a,
                                       const std::set<std::pair<int, int>>& b) {
  std::vector<std::pair<int, int>> out;
  // Needs both inputs sorted alike, which std::set guarantees. Returning the pixels rather than a
  // yes or no makes a failure list them.
  std::ranges::set_difference(a, b, std::back_inserter(out));
  return out;
}

// The outline of each picture shape must be exactly its picture minus the background, or the
// window would show background pixels or lose part of the drawing.
TEST_F(RegionTablesTest, PictureShapesCoverExactlyTheirPicturesForeground) {
  for (int id = 0; id <= 3; ++id) {
    SCOPED_TRACE(id);
    const auto covered = Covered(RecordOf(id).InUse());
    const auto drawn = NotBackground(forms::ShapePicture(id));
    // Two empty sets would pass both comparisons below.
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(Minus(covered, drawn), (std::vector<std::pair<int, int>>{}))
        << "covered but background";
    EXPECT_EQ(Minus(drawn, covered), (std::vector<std::pair<int, int>>{})) << "drawn but cut away";
  }
}

TEST_F(RegionTablesTest, MoleHasTwoEyeHoles) {
  const auto mole = Covered(RecordOf(0).InUse());
  for (const auto& [x, y] : {std::pair{15, 10}, std::pair{21, 10}}) {
    EXPECT_FALSE(mole.contains({x, y})) << x;
    // All four direct neighbours are covered, so each hole is a single pixel wide and high.
    EXPECT_TRUE(mole.contains({x - 1, y}) && mole.contains({x + 1, y}) &&
                mole.contains({x, y - 1}) && mole.contains({x, y + 1}))
        << "hole at " << x << " is not enclosed";
  }
  // Shape 1, whose bound starts one row lower, is covered in the same columns one row further
  // down.
  const auto hit = Covered(RecordOf(1).InUse());
  EXPECT_TRUE(hit.contains({15, 11}) && hit.contains({21, 11}));
}

TEST(ShapePictures, SizesAndColours) {
  const desktop::Argb white = desktop::Rgb(255, 255, 255), blue = desktop::Rgb(0, 0, 255);
  const std::set<desktop::Argb> palette = {
      white, desktop::Rgb(0, 0, 0),       desktop::Rgb(225, 73, 0),
      blue,  desktop::Rgb(192, 192, 192), desktop::Rgb(128, 128, 128)};
  const struct {
    int id, width, height;
    desktop::Argb background;
  } expected[] = {{0, 30, 29, white}, {1, 30, 29, white}, {2, 334, 15, white}, {3, 32, 19, blue}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.id);
    const desktop::Picture& p = forms::ShapePicture(e.id);
    EXPECT_EQ(p.width, e.width);
    EXPECT_EQ(p.height, e.height);
    ASSERT_EQ(p.pixels.size(), static_cast<std::size_t>(e.width * e.height));
    EXPECT_EQ(p.At(0, 0), e.background);
    EXPECT_TRUE(std::ranges::all_of(p.pixels, [&](desktop::Argb c) { return palette.contains(c); }))
        << "a character outside the palette";
  }
  // An eye of the mole has the background's colour, which is why the region leaves this pixel out.
  EXPECT_EQ(forms::ShapePicture(0).At(15, 10), white);
  EXPECT_EQ(forms::ScorePlatePicture().pixels, forms::ShapePicture(3).pixels);
  // Id 4 has a record in the table but no picture, so here it is out of range.
  EXPECT_THROW(forms::ShapePicture(4), std::out_of_range);
  EXPECT_THROW(forms::ShapePicture(-1), std::out_of_range);
}

TEST(IconPicture, Is32By32WithTransparencyAndAPalette) {
  const desktop::Picture& icon = forms::IconPicture();
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  ASSERT_EQ(icon.pixels.size(), 32u * 32u);
  const std::set<desktop::Argb> colours(icon.pixels.begin(), icon.pixels.end());
  // With transparency counted as one of them, 256 colours still fit one byte per pixel.
  EXPECT_LE(colours.size(), 256u);
  EXPECT_TRUE(colours.contains(desktop::kTransparent));
  EXPECT_FALSE(colours.contains(desktop::Rgb(255, 0, 255))) << "a character outside the palette";
  for (desktop::Argb c : colours) {
    // The top byte is alpha: a pixel is either the transparent value or fully opaque, with nothing
    // in between.
    EXPECT_TRUE(c == desktop::kTransparent || (c >> 24) == 0xFF) << std::hex << c;
  }
  EXPECT_EQ(icon.At(0, 0), desktop::kTransparent);
  EXPECT_NE(icon.At(16, 16), desktop::kTransparent);
}

}  // namespace
