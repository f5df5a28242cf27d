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
  p.width = rows.size() == 0 ? 0 : static_cast<int>(rows.begin()->size());
  p.pixels.reserve(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (std::string_view row : rows) {
    const bool ragged = row.size() != static_cast<std::size_t>(p.width);
    for (std::size_t x = 0; x < static_cast<std::size_t>(p.width); ++x) {
      Argb pixel = kMistake;
      if (!ragged) {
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

}  // namespace desktop
