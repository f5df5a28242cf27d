/*
 * Checks that TransparencyMask packs a picture into one bit per pixel, set where the pixel is
 * fully transparent, with rows padded and ordered as asked.
 */
#include "desktop/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace desktop {
namespace {

constexpr Argb kOpaque = Rgb(10, 20, 30);
constexpr Argb kHalf = 0x80102030;  // only a pixel with no alpha at all is masked

Picture Map(std::initializer_list<std::string_view> rows) {
  return Picture::FromPixelMap(rows, {{'.', kTransparent}, {'X', kOpaque}, {'h', kHalf}});
}

struct MaskCase {
  const char* name;
  Picture picture;
  int rowAlign;
  RowOrder order;
  std::vector<std::uint8_t> expected;
};

TEST(TransparencyMask, SetsABitForEachTransparentPixelInPaddedRows) {
  const Picture twoRows = Map({"..XXXXXXX.", "XXXhXXXX.."});
  // The ten pixels of "..XXXXXXX." give the bits 11000000 01, so C0 40 with the leftmost pixel in
  // the highest bit. Aligning to 4 adds two zero bytes, and 17 pixels need three bytes, padded to
  // four.
  const std::vector<MaskCase> cases = {
      {"top down, bitmap rows", twoRows, 2, RowOrder::kTopDown, {0xC0, 0x40, 0x00, 0xC0}},
      {"bottom up, icon file rows",
       twoRows,
       4,
       RowOrder::kBottomUp,
       {0x00, 0xC0, 0x00, 0x00, 0xC0, 0x40, 0x00, 0x00}},
      {"a row one bit past two bytes",
       Map({"................."}),
       2,
       RowOrder::kTopDown,
       {0xFF, 0xFF, 0x80, 0x00}},
      {"opaque everywhere", Map({"XX", "XX"}), 4, RowOrder::kTopDown, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const MaskCase& c : cases)
    EXPECT_EQ(TransparencyMask(c.picture, c.rowAlign, c.order), c.expected) << c.name;
}

}  // namespace
}  // namespace desktop
