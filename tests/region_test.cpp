/*
 * Checks Region, which keeps an area as rectangles in one normal form, the band form: bands from
 * top to bottom, spans from left to right, with touching spans and equal neighbouring bands
 * merged. Because that form is unique, the tests can compare rectangle lists directly, and
 * rebuilding a region from its own output must change nothing. Union, offset, scaling and clipping
 * must all give their results in this form. The second half writes region-data blocks byte by
 * byte, sound ones and broken ones, and feeds them to the decoder.
 */
#include "desktop/region.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace desktop {
namespace {

using Rects = std::vector<Rect>;

Region Of(const Rects& rects) {
  return Region::FromRects(rects);
}

struct NormaliseCase {
  const char* name;
  Rects input;
  // Compared element by element, so it must be written in band order.
  Rects expected;
};

// The overlapping squares show the method: their edges cut the height at 0, 5, 10 and 15. Rows 0
// to 5 hold only 0 to 10, rows 5 to 10 hold both squares merged into 0 to 15, and rows 10 to 15
// hold only 5 to 15.
TEST(RegionTest, FromRectsNormalisesToBandForm) {
  const NormaliseCase cases[] = {
      {"nothing", {}, {}},
      {"empty rects skipped",
       {{0, 0, 0, 5}, {3, 3, 3, 3}, {5, 5, 4, 9}, {1, 1, 2, 2}},
       {{1, 1, 2, 2}}},
      {"overlap in one band", {{0, 0, 10, 10}, {5, 0, 15, 10}}, {{0, 0, 15, 10}}},
      {"touching spans merge", {{5, 0, 10, 5}, {0, 0, 5, 5}}, {{0, 0, 10, 5}}},
      {"gap kept", {{6, 0, 10, 5}, {0, 0, 5, 5}}, {{0, 0, 5, 5}, {6, 0, 10, 5}}},
      {"contained rect vanishes", {{0, 0, 10, 10}, {2, 2, 4, 4}}, {{0, 0, 10, 10}}},
      {"vertical coalescing", {{12, 9, 24, 10}, {12, 8, 24, 9}}, {{12, 8, 24, 10}}},
      {"adjacent bands, different spans",
       {{0, 0, 10, 1}, {0, 1, 5, 2}},
       {{0, 0, 10, 1}, {0, 1, 5, 2}}},
      {"equal bands with a gap between",
       {{0, 2, 5, 3}, {0, 0, 5, 1}},
       {{0, 0, 5, 1}, {0, 2, 5, 3}}},
      {"overlapping squares, out of order",
       {{5, 5, 15, 15}, {0, 0, 10, 10}},
       {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
      {"cross", {{4, 0, 6, 10}, {0, 4, 10, 6}}, {{4, 0, 6, 4}, {0, 4, 10, 6}, {4, 6, 6, 10}}},
      {"tall rect split by a shorter neighbour",
       {{3, 1, 5, 3}, {0, 0, 2, 4}},
       {{0, 0, 2, 1}, {0, 1, 2, 3}, {3, 1, 5, 3}, {0, 3, 2, 4}}},
      {"negative coordinates", {{-10, -10, -5, -5}, {-5, -10, 0, -5}}, {{-10, -10, 0, -5}}},
  };
  for (const NormaliseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Of(c.input).Rects(), c.expected);
  }
}

// Band-form invariants plus point-for-point agreement with the input, on many random inputs.
TEST(RegionTest, FromRectsKeepsCoverageAndInvariantsOnRandomInput) {
  // A fixed seed gives the same 200 inputs on each run, so a trial number in a failure message can
  // be found again.
  std::uint32_t seed = 12345;
  auto next = [&seed](int n) {
    // Unsigned arithmetic, so the product may wrap. The upper 16 bits are used because the low
    // bits of such a generator repeat after few steps. The result lies in 0 to n - 1, and n must
    // be positive.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::int32_t>((seed >> 16) % static_cast<std::uint32_t>(n));
  };
  for (int trial = 0; trial < 200; ++trial) {
    Rects input;
    const int count = next(7);
    for (int i = 0; i < count; ++i) {
      const std::int32_t l = next(12), t = next(12);
      // Sizes run from 0 to 5, so empty rectangles turn up among the input. Braces evaluate from
      // left to right, which keeps the sequence the same with any compiler.
      input.push_back({l, t, l + next(6), t + next(6)});
    }
    const Region region = Of(input);
    const Rects& rs = region.Rects();
    for (std::size_t i = 0; i < rs.size(); ++i) {
      ASSERT_FALSE(rs[i].Empty());
      if (i == 0) {
        continue;
      }
      const Rect& a = rs[i - 1];
      const Rect& b = rs[i];
      if (a.top == b.top) {
        ASSERT_EQ(a.bottom, b.bottom) << "trial " << trial;
        ASSERT_LT(a.right, b.left) << "spans of a band must not touch, trial " << trial;
      } else {
        ASSERT_GE(b.top, a.bottom) << "trial " << trial;
      }
    }
    // Coordinates go from 0 to at most 11 + 5 = 16, so this grid takes in a margin on all sides
    // where nothing may be covered.
    for (std::int32_t y = -1; y < 19; ++y) {
      for (std::int32_t x = -1; x < 19; ++x) {
        bool covered = false;
        for (const Rect& r : input) {
          covered = covered || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
        }
        ASSERT_EQ(region.Contains(x, y), covered) << "trial " << trial << " at " << x << "," << y;
      }
    }
    // Normal form is unique: rebuilding from the output changes nothing.
    ASSERT_EQ(Of(rs), region) << "trial " << trial;
  }
}

TEST(RegionTest, UnionMergesAndEmptyIsIdentity) {
  const Region left = Region::FromRect({0, 0, 10, 10});
  const Region right = Region::FromRect({10, 0, 20, 10});
  EXPECT_EQ(left.Union(right).Rects(), (Rects{{0, 0, 20, 10}}));
  EXPECT_EQ(left.Union(Region()), left);
  EXPECT_EQ(Region().Union(left), left);

  // Meets the other square at y = 10 but spans 5 to 15 instead of 0 to 10, so the two bands stay
  // apart.
  const Region below = Region::FromRect({5, 10, 15, 12});
  EXPECT_EQ(left.Union(below).Rects(), (Rects{{0, 0, 10, 10}, {5, 10, 15, 12}}));
}

TEST(RegionTest, OffsetMovesEveryRect) {
  const Region r = Of({{0, 0, 10, 5}, {20, 0, 30, 5}, {0, 5, 30, 8}});
  EXPECT_EQ(r.Offset(-15, -3).Rects(), (Rects{{-15, -3, -5, 2}, {5, -3, 15, 2}, {-15, 2, 15, 5}}));
  // A move keeps the normal form, so going there and back gives an equal region.
  EXPECT_EQ(r.Offset(7, 100).Offset(-7, -100), r);
  EXPECT_TRUE(Region().Offset(5, 5).Empty());
}

TEST(RegionTest, ScaledStretchesEachPixelIntoASquareInBandForm) {
  const Region r = Of({{0, 0, 10, 5}, {20, 0, 30, 5}, {-3, 5, 30, 8}});
  const Region twice = r.Scaled(2);
  EXPECT_EQ(twice.Rects(), (Rects{{0, 0, 20, 10}, {40, 0, 60, 10}, {-6, 10, 60, 16}}));
  EXPECT_EQ(Of(twice.Rects()), twice) << "still in normal form";
  // At factor 3 this reaches the game's rows -1 to 5 and columns -3 to 20: across the change of
  // band at row 5 and the gap between columns 10 and 20.
  for (std::int32_t y = -2; y < 18; ++y) {
    for (std::int32_t x = -8; x < 62; ++x) {
      // Rounded down, as a device pixel belongs to the game's pixel it was stretched from.
      const std::int32_t lx = x >= 0 ? x / 3 : -((-x + 2) / 3);
      // Integer division cuts toward zero and would put -1 into pixel 0. Here -1 gives -(3 / 3) =
      // -1, -3 gives -(5 / 3) = -1 and -4 gives -(6 / 3) = -2.
      const std::int32_t ly = y >= 0 ? y / 3 : -((-y + 2) / 3);
      ASSERT_EQ(r.Scaled(3).Contains(x, y), r.Contains(lx, ly)) << x << "," << y;
    }
  }
  EXPECT_EQ(r.Scaled(1), r);
  EXPECT_TRUE(Region().Scaled(2).Empty());
  // Pinned at the coordinate limits: what lies wholly beyond goes, the rest ends there.
  const Region far = Of({{0, 0x30000000, 4, 0x50000000}, {0, 0x50000000, 8, 0x60000000}});
  // Doubled, the first rectangle runs from 0x60000000 to 0xA0000000, which is past INT32_MAX and
  // ends there. Top and bottom of the second both pass the limit, which leaves it no height, so it
  // must vanish.
  const Region pinned = far.Scaled(2);
  EXPECT_EQ(pinned.Rects(), (Rects{{0, 0x60000000, 8, INT32_MAX}}));
  EXPECT_EQ(Of(pinned.Rects()), pinned);
}

TEST(RegionTest, IntersectClipsAndRenormalises) {
  // Bands that differ only outside the clip become equal and must merge.
  const Region steps = Of({{0, 0, 10, 5}, {0, 5, 20, 10}});
  // Clipped at x = 10, both bands span 0 to 10 and become one rectangle. The next clip leaves 5 to
  // 10 above and 5 to 15 below, which must stay two.
  EXPECT_EQ(steps.Intersect({0, 0, 10, 10}).Rects(), (Rects{{0, 0, 10, 10}}));
  EXPECT_EQ(steps.Intersect({5, 3, 15, 7}).Rects(), (Rects{{5, 3, 10, 5}, {5, 5, 15, 7}}));
  EXPECT_TRUE(steps.Intersect({30, 0, 40, 10}).Empty());
  EXPECT_TRUE(steps.Intersect({}).Empty());
}

TEST(RegionTest, ContainsIsRightAndBottomExclusive) {
  // An L shape: 4,9 and 9,5 lie within its bounding box but outside its rectangles, so a test
  // against the bounds alone would fail.
  const Region l = Of({{0, 0, 10, 5}, {0, 5, 4, 10}});
  struct {
    std::int32_t x, y;
    bool inside;
  } const points[] = {
      {0, 0, true},  {9, 4, true},  {10, 0, false}, {0, 10, false}, {3, 9, true},
      {4, 9, false}, {9, 5, false}, {-1, 0, false}, {0, -1, false},
  };
  for (const auto& p : points) {
    EXPECT_EQ(l.Contains(p.x, p.y), p.inside) << p.x << "," << p.y;
  }
  EXPECT_FALSE(Region().Contains(0, 0));
}

TEST(RegionTest, Bounds) {
  EXPECT_EQ(Region().Bounds(), (Rect{}));
  // No single rectangle gives the answer: left comes from the second, top from the first, right
  // and bottom from the third.
  EXPECT_EQ(Of({{5, 0, 8, 2}, {-3, 4, 2, 6}, {0, 7, 12, 9}}).Bounds(), (Rect{-3, 0, 12, 9}));
}

// Region-data blocks ------------------------------------------------------------------------

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Low byte first whatever the machine's own order: 32 becomes 32, 0, 0, 0.
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
}

// Keeps the bit pattern of a negative number: -4 is written as 0xFFFFFFFC.
void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) {
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  PutU32(out, u);
}

// The defaults describe a sound block, so a test sets just the field it wants wrong.
struct Header {
  std::uint32_t size = 32;
  std::uint32_t type = 1;
  std::optional<std::uint32_t> count;     // defaults to the real count
  std::optional<std::uint32_t> rgn_size;  // defaults to 16 * count
  Rect bound{};
};

std::vector<std::uint8_t> Block(const Rects& rects, const Header& h = {}) {
  // A count given in the header also drives the default size below. With count 3 the header claims
  // 48 bytes of rectangles, whatever really follows.
  const std::uint32_t count = h.count.value_or(static_cast<std::uint32_t>(rects.size()));
  std::vector<std::uint8_t> out;
  PutU32(out, h.size);
  PutU32(out, h.type);
  PutU32(out, count);
  PutU32(out, h.rgn_size.value_or(count * 16u));
  for (std::int32_t v : {h.bound.left, h.bound.top, h.bound.right, h.bound.bottom}) {
    PutI32(out, v);
  }
  for (const Rect& r : rects) {
    for (std::int32_t v : {r.left, r.top, r.right, r.bottom}) {
      PutI32(out, v);
    }
  }
  return out;
}

TEST(RegionDataTest, RejectsMalformedBlocks) {
  const Rects two = {{0, 0, 4, 4}, {8, 0, 12, 4}};
  std::vector<std::uint8_t> trailing = Block(two);
  trailing.push_back(0);
  // A bare header is 32 bytes; one byte less cannot hold it.
  std::vector<std::uint8_t> truncated = Block({});
  truncated.pop_back();
  Header zero_size;
  zero_size.size = 0;
  Header size_31;
  size_31.size = 31;
  Header type_2;
  type_2.type = 2;
  Header more;
  more.count = 3;
  Header fewer;
  fewer.count = 1;
  Header bad_rgn_size;
  // Two rectangles take 32 bytes, so 48 contradicts the count.
  bad_rgn_size.rgn_size = 48;
  Header wraps;  // 16 * 0x10000000 is 0 in 32 bits
  wraps.count = 0x10000000u;
  // In 32-bit arithmetic this header would agree with a block that ends right after it, so the
  // size has to be worked out in a wider type.
  wraps.rgn_size = 0;

  const struct {
    const char* name;
    std::vector<std::uint8_t> block;
  } cases[] = {
      {"no bytes", {}},
      {"31 bytes", truncated},
      {"header size 0", Block(two, zero_size)},
      {"header size 31", Block(two, size_31)},
      {"type 2", Block(two, type_2)},
      {"count above the rects present", Block(two, more)},
      {"count below the rects present", Block(two, fewer)},
      {"nRgnSize disagrees with count", Block(two, bad_rgn_size)},
      {"trailing byte", trailing},
      {"16 * count overflows", Block({}, wraps)},
      {"all zero, 1680 bytes", std::vector<std::uint8_t>(1680, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Region::FromRegionData(c.block), std::nullopt) << c.name;
  }
}

// No rectangles is a valid answer and must stay distinct from nullopt, which means the block was
// refused.
TEST(RegionDataTest, ZeroRectsIsAnEmptyRegionNotNoRegion) {
  const std::optional<Region> r = Region::FromRegionData(Block({}));
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->Empty());
}

TEST(RegionDataTest, GoodBlockRoundTripsAtAnyAlignment) {
  const Region shape = Of({{12, 8, 24, 10}, {0, 10, 5, 14}, {9, 10, 30, 14}, {-4, 14, 2, 20}});
  Header header;
  header.bound = shape.Bounds();
  const std::vector<std::uint8_t> block = Block(shape.Rects(), header);
  // Shift the block one byte so every field is misaligned.
  std::vector<std::uint8_t> buffer(block.size() + 1);
  // Fields now start at odd offsets from the buffer's start, so the decoder may not count on
  // aligned 32-bit reads.
  std::memcpy(buffer.data() + 1, block.data(), block.size());
  const std::optional<Region> r =
      Region::FromRegionData(std::span<const std::uint8_t>(buffer).subspan(1));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->Rects(), shape.Rects());
}

TEST(RegionDataTest, NormalisesRectsAndIgnoresBound) {
  Header wrong_bound;
  // Lies far from the rectangles, yet the block is accepted: the bound is not checked against
  // them.
  wrong_bound.bound = {100, 100, 101, 101};
  const std::optional<Region> r =
      Region::FromRegionData(Block({{12, 9, 24, 10}, {12, 8, 24, 9}, {0, 0, 0, 0}}, wrong_bound));
  ASSERT_TRUE(r.has_value());
  // The strips 8 to 9 and 9 to 10 came in the wrong order and merge; the empty rectangle is
  // dropped.
  EXPECT_EQ(r->Rects(), (Rects{{12, 8, 24, 10}}));
}

}  // namespace
}  // namespace desktop
