#pragma once
// Pictures as pixel maps in source: the single source of truth for every image the game shows.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace desktop {

// 0xAARRGGBB; alpha 0 is a transparent pixel (icons only), 0xFF an opaque one.
using Argb = std::uint32_t;
constexpr Argb kTransparent = 0x00000000;
constexpr Argb Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | (Argb{r} << 16) | (Argb{g} << 8) | Argb{b};
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Argb> pixels;  // row by row from the top

  Argb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }

  // Rows of characters, one per pixel; each character is looked up in the palette.
  // A character missing from the palette, or a row of the wrong length, is a programming error
  // caught by the tests (it yields a magenta pixel).
  static Picture FromPixelMap(std::initializer_list<std::string_view> rows,
                              std::initializer_list<std::pair<char, Argb>> palette);
};

// An icon's one-bit mask, set where the picture is transparent, the leftmost pixel in a byte's
// top bit. Each row is padded to a multiple of `rowAlign` bytes (2 for a Windows bitmap, 4 in
// an .ico file); an .ico file stores its rows from the bottom.
enum class RowOrder { kTopDown, kBottomUp };
std::vector<std::uint8_t> TransparencyMask(const Picture& picture, int rowAlign, RowOrder order);

}  // namespace desktop
