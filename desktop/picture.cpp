/*
 * Builds pictures from rows of characters and derives one-bit transparency masks from their alpha.
 */
#include "desktop/picture.h"

#include <cstddef>

namespace desktop {
namespace {

// Loud on purpose, so a typo in a pixel map shows up in any rendering test.
constexpr Argb kMistake = 0xFFFF00FF;

}  // namespace

Picture Picture::FromPixelMap(std::initializer_list<std::string_view> rows,
                              std::initializer_list<std::pair<char, Argb>> palette) {
  Picture p;
  p.height = static_cast<int>(rows.size());
  // The first row sets the width; any row of another length is filled wholly with the mistake
  // colour, so the pixel count still matches width times height.
  p.width = rows.size() == 0 ? 0 : static_cast<int>(rows.begin()->size());
  p.pixels.reserve(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (std::string_view row : rows) {
    const bool ragged = row.size() != static_cast<std::size_t>(p.width);
    for (std::size_t x = 0; x < static_cast<std::size_t>(p.width); ++x) {
      Argb pixel = kMistake;
      if (!ragged) {
        // The first palette entry for a character wins.
        for (const auto& [c, argb] : palette) {
          if (c == row[x]) {
            pixel = argb;
            break;
          }
        }
      }
      p.pixels.push_back(pixel);
    }
  }
  return p;
}

std::vector<std::uint8_t> TransparencyMask(const Picture& picture, int rowAlign, RowOrder order) {
  // Rounds up to whole units of `rowAlign` bytes: with 2, a width of 16 takes 2 bytes and 17 takes
  // 4.
  const int stride = (picture.width + rowAlign * 8 - 1) / (rowAlign * 8) * rowAlign;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(stride * picture.height), 0);
  for (int y = 0; y < picture.height; ++y) {
    const int row = order == RowOrder::kTopDown ? y : picture.height - 1 - y;
    for (int x = 0; x < picture.width; ++x) {
      // Only alpha 0 sets a bit. Column 10 lands in byte 1 as 0x80 >> 2, which is 0x20.
      if ((picture.At(x, y) >> 24) == 0)
        mask[static_cast<std::size_t>(row * stride + x / 8)] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return mask;
}

}  // namespace desktop
