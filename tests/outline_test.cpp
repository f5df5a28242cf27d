/*
 * Checks two steps that keep the game's windows inside the usable part of the screen. GameArea
 * first decides whether a reported work area can hold the game at all, and gives nullopt if not.
 * OutlineWithin then cuts a window's region to such an area for one or two places of the window,
 * and leaves the region as it is when there is no area. Both are tested with tables of cases on a
 * 1024-pixel-wide screen.
 */
#include "desktop/outline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace desktop {
namespace {

// A 30 x 29 window and a screen whose usable area ends at 738, as above a 30-pixel panel.
constexpr Rect kArea{0, 0, 1024, 738};
constexpr int kW = 30, kH = 29;

Rect At(int left, int top) {
  return Rect{left, top, left + kW, top + kH};
}

TEST(OutlineTest, CutsTheRegionToTheUsableArea) {
  // An outline with a hole in its middle row, as the mole's eyes are.
  const Region shape = Region::FromRects(
      std::vector<Rect>{{0, 0, 30, 14}, {0, 14, 10, 15}, {20, 14, 30, 15}, {0, 15, 30, 29}});
  struct Case {
    std::string what;
    // No region and an empty region differ: nullopt is a plain rectangular window, while Region{}
    // shows nothing.
    std::optional<Region> region;
    std::optional<Rect> area;
    std::vector<Rect> places;
    std::optional<Region> want;
  };
  // Rows kept are the area's bottom less the window's top: 738 - 724 = 14, and 738 - 730 = 8. For
  // a move from 720 to 719 the lower place decides, 18 rows and not 19, so nothing crosses the
  // line at either place. At left -10 the first ten columns go.
  const std::vector<Case> cases = {
      {"inside: untouched", shape, kArea, {At(497, 709)}, shape},
      {"no usable area known: untouched", shape, std::nullopt, {At(497, 730)}, shape},
      {"no region stays no region inside", std::nullopt, kArea, {At(497, 100)}, std::nullopt},
      {"half risen: the rows below the line go",
       shape,
       kArea,
       {At(497, 724)},
       shape.Intersect(Rect{0, 0, 30, 14})},
      {"no region below the line becomes the part above it",
       std::nullopt,
       kArea,
       {At(0, 730)},
       Region::FromRect(Rect{0, 0, 30, 8})},
      {"waiting below the line: nothing shows", shape, kArea, {At(497, 738)}, Region{}},
      {"moving: cut for the old and the new place",
       shape,
       kArea,
       {At(497, 720), At(497, 719)},
       shape.Intersect(Rect{0, 0, 30, 18})},
      {"an empty region stays empty", Region{}, kArea, {At(497, 720)}, Region{}},
      {"left of the screen", shape, kArea, {At(-10, 100)}, shape.Intersect(Rect{10, 0, 30, 29})},
  };
  for (const Case& c : cases) {
    std::optional<Region> got;
    // A braced list has its length fixed where it is written, so one place and two places need
    // separate calls.
    if (c.places.size() == 1) {
      got = OutlineWithin(c.region, kW, kH, c.area, {c.places[0]});
    } else {
      got = OutlineWithin(c.region, kW, kH, c.area, {c.places[0], c.places[1]});
    }
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST(OutlineTest, WorkAreaThatCannotHoldTheGameIsTheWholeScreen) {
  struct Case {
    std::string what;
    std::optional<Rect> area;
    std::optional<Rect> want;
  };
  // An accepted area has at least the mole's 29 rows on the screen and covers columns 345 to 679.
  // So 700 to 728 fails with 28 rows, and -500 to 20 fails with 20 on the screen; 0 to 334 is wide
  // enough but in the wrong place.
  const std::vector<Case> cases = {
      {"above a panel", kArea, kArea},
      {"none reported", std::nullopt, std::nullopt},
      {"empty", Rect{0, 0, 0, 0}, std::nullopt},
      {"10 pixels high", Rect{0, 0, 1024, 10}, std::nullopt},
      {"one pixel less than the mole", Rect{0, 700, 1024, 728}, std::nullopt},
      {"just the mole's height", Rect{0, 700, 1024, 729}, Rect{0, 700, 1024, 729}},
      {"below the screen", Rect{0, 768, 1024, 1536}, std::nullopt},
      {"mostly above the screen", Rect{0, -500, 1024, 20}, std::nullopt},
      {"no width", Rect{0, 0, 0, 768}, std::nullopt},
      {"1 pixel wide", Rect{0, 0, 1, 768}, std::nullopt},
      {"40 pixels wide", Rect{500, 0, 540, 768}, std::nullopt},
      // The digit bar stands at 345 to 679 on a screen 1024 wide.
      {"one pixel narrower than the digit bar", Rect{345, 0, 678, 768}, std::nullopt},
      {"just the digit bar's columns", Rect{345, 0, 679, 768}, Rect{345, 0, 679, 768}},
      {"as wide as the bar, at the left", Rect{0, 0, 334, 768}, std::nullopt},
      {"as wide as the bar, at the right", Rect{690, 0, 1024, 768}, std::nullopt},
      {"one pixel short of the bar's left", Rect{346, 0, 1024, 768}, std::nullopt},
      {"a panel at the left", Rect{300, 0, 1024, 738}, Rect{300, 0, 1024, 738}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameArea(c.area, 1024, 768), c.want) << c.what;
  }
}

}  // namespace
}  // namespace desktop
