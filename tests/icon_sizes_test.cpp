// The icon theme's sizes: each the size asked, each pixel a colour of the drawing (no blends,
// no pixel-map typo), and at a multiple of 32 the icon itself in whole blocks.
#include <gtest/gtest.h>

#include <set>

#include "forms/pictures.h"

namespace forms {
namespace {

constexpr desktop::Argb kPixelMapTypo = 0xFFFF00FF;

TEST(IconPictureAt, EachSizeIsDrawnInTheIconsOwnColours) {
  const desktop::Picture& icon = IconPicture();
  const std::set<desktop::Argb> colours(icon.pixels.begin(), icon.pixels.end());
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const desktop::Picture p = IconPictureAt(size);
    ASSERT_EQ(p.width, size);
    ASSERT_EQ(p.height, size);
    ASSERT_EQ(p.pixels.size(), static_cast<std::size_t>(size * size));
    int typos = 0, strangers = 0, transparent = 0;
    for (const desktop::Argb px : p.pixels) {
      typos += px == kPixelMapTypo;
      strangers += colours.count(px) == 0;
      transparent += px == desktop::kTransparent;
    }
    EXPECT_EQ(typos, 0) << size;
    EXPECT_EQ(strangers, 0) << size << ": blended or foreign pixels";
    // The mole fills most of it, and the corners around it are see-through.
    EXPECT_GT(transparent, size * size / 8) << size;
    EXPECT_LT(transparent, size * size / 2) << size;
    EXPECT_EQ(p.At(0, 0), desktop::kTransparent) << size;
  }
}

TEST(IconPictureAt, MultiplesOf32AreTheIconInWholeBlocks) {
  const desktop::Picture& icon = IconPicture();
  for (const int size : {32, 64, 128, 256}) {
    const desktop::Picture p = IconPictureAt(size);
    const int k = size / icon.width;
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x)
        wrong += p.At(x, y) != icon.At(x / k, y / k);
    }
    EXPECT_EQ(wrong, 0) << size;
  }
}

}  // namespace
}  // namespace forms
