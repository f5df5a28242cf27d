/*
 * Turns character maps into pictures and hands them out by shape id. Each drawing function passes
 * its rows to Draw, which fixes the colour of every character; the digit strip is first assembled
 * from small cells, while the other pictures are written out whole. The first lookup that needs
 * them builds all four into one static array, and later lookups return references into it. The
 * top-left pixel of a picture decides which colour is cut away from its shape, so a drawing must
 * begin with its background character.
 */
#include "forms/pictures.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace forms {

namespace {

using desktop::Picture;
using desktop::Rgb;

// The colours of the shape pictures.
Picture Draw(std::initializer_list<std::string_view> rows) {
  // All the drawings share this palette, so changing an entry recolours each picture that uses it.
  // A space has no entry, which is why the gaps between digit cells must not reach this call.
  return Picture::FromPixelMap(rows, {
                                         {'.', Rgb(255, 255, 255)},
                                         {'K', Rgb(0, 0, 0)},
                                         {'O', Rgb(225, 73, 0)},
                                         {'B', Rgb(0, 0, 255)},
                                         {'L', Rgb(192, 192, 192)},
                                         {'D', Rgb(128, 128, 128)},
                                     });
}

// 30 x 29. The white pixels inside the eyes at (15, 10) and (21, 10) are background-coloured on
// purpose: they are the two holes of the mole's outline.
Picture Mole() {
  // A '.' has the same white as the pixel at (0, 0), so one more '.' inside the outline would open
  // another hole in the shape.
  return Draw({
      "..............................",  // 00
      "..............................",  // 01
      "..............................",  // 02
      "..............................",  // 03
      "..............................",  // 04
      "................KKKK..........",  // 05
      "..............KKOOOOKK........",  // 06
      ".............KOOOOOOOOK.......",  // 07
      "............KOOOOOOOOOOK......",  // 08
      "............KOKKOOOOKKOK......",  // 09
      "...........KOKK.KOOKK.KOK.....",  // 10
      "...........KOKKKKOOKKKKOK.....",  // 11
      "...........KOOKKOOOOKKOOK.....",  // 12
      "...........KOOOOOOOOOOOOK.....",  // 13
      "...........KKKKKOKKOKKKKK.....",  // 14
      "...........KOOOKOKKOKOOOK.....",  // 15
      "...........KOOKOOOOOOKOOK.....",  // 16
      "...........KOKOOOOOOOOKOK.....",  // 17
      "..........KOOOOOOOOOOOOOOK....",  // 18
      "..........KOOOOOOOOOOKOOOK....",  // 19
      "..........KOOOOKOOOOKOOOOK....",  // 20
      "..........KOOOOOKOOKOOOOOK....",  // 21
      "...........KOOOKKOOKKOOOK.....",  // 22
      "...........KKKKOKOOKOKKKK.....",  // 23
      "...........KKOKOOKKOOKOKK.....",  // 24
      "...........KOKOKOOOOKOKOK.....",  // 25
      ".........KKKKKKKKKKKKKKKKKKK..",  // 26
      "..............................",  // 27
      "..............................",  // 28
  });
}

// 30 x 29: the mole hit, head one row lower and eyes squeezed shut.
Picture HitMole() {
  // No '.' lies inside this outline, so this shape has no holes. The size and the base in row 26
  // match those of Mole(), so the two pictures can replace each other in the same place.
  return Draw({
      "..............................",  // 00
      "..............................",  // 01
      "..............................",  // 02
      "..............................",  // 03
      "..............................",  // 04
      "..............................",  // 05
      "................KKKK..........",  // 06
      "..............KKOOOOKK........",  // 07
      ".............KOOOOOOOOK.......",  // 08
      "............KOOOOOOOOOOK......",  // 09
      "............KOKKOOOOKKOK......",  // 10
      "...........KOOOOKOOKOOOOK.....",  // 11
      "...........KOOKKOOOOKKOOK.....",  // 12
      "...........KOOOOOOOOOOOOK.....",  // 13
      "...........KKKKKOKKOKKKKK.....",  // 14
      "...........KOOOKOKKOKOOOK.....",  // 15
      "...........KOOKOOOOOOKOOK.....",  // 16
      "...........KOKOOOOOOOOKOK.....",  // 17
      "..........KOOOOOOOOOOOOOOK....",  // 18
      "..........KOOOKOOOOOOKOOOK....",  // 19
      "..........KOOOOKOOOOKOOOOK....",  // 20
      "..........KOOOOOKOOKOOOOOK....",  // 21
      "...........KOOOKKOOKKOOOK.....",  // 22
      "...........KKKKOKOOKOKKKK.....",  // 23
      "...........KKOKOOKKOOKOKK.....",  // 24
      "...........KOKOKOOOOKOKOK.....",  // 25
      ".........KKKKKKKKKKKKKKKKKKK..",  // 26
      "..............................",  // 27
      "..............................",  // 28
  });
}

// The ten 6 x 8 digit cells of the strip, rows 4 to 11, side by side with two spaces between.
constexpr std::size_t kDigits = 10;
constexpr std::size_t kCellWidth = 6;
constexpr std::size_t kCellHeight = 8;
constexpr std::size_t kCellGap = 2;
// Digit d starts at column 8d, so 3 is read from columns 24 to 29. The spaces only separate the
// cells for the reader and are skipped when a cell is taken out.
constexpr std::array<std::string_view, kCellHeight> kDigitCells = {
    //  0       1       2       3       4       5       6       7       8       9
    ".KKK..  .KKK..  .KKK..  .KKK..  ....K.  .KKKK.  ...KK.  KKKKK.  .KKK..  .KKK..",  // 04
    "KK.KK.  ..KK..  KKKKK.  K..KK.  ...KK.  .KKK..  .KK...  KKKKK.  KK.KK.  KK.KK.",  // 05
    "KK.KK.  ..KK..  K..KK.  ...KK.  ..KKK.  .K....  .K....  ...K..  KK.KK.  KK.KK.",  // 06
    "KK.KK.  ..KK..  ...K..  ..KK..  .K.KK.  KKKK..  KKKK..  ...K..  .KKK..  KK.KK.",  // 07
    "KK.KK.  ..KK..  ...K..  ...KK.  K..KK.  KKKKK.  KK.KK.  ...K..  .KKK..  .KKKK.",  // 08
    "KK.KK.  ..KK..  .KK...  ...KK.  KKKKKK  ....K.  KK.KK.  ..K...  KK.KK.  ...K..",  // 09
    "KK.KK.  ..KK..  .KKKK.  K..KK.  ...KK.  KK.K..  KK.KK.  ..K...  KK.KK.  ..KK..",  // 10
    ".KKK..  .KKKK.  KKKKK.  .KKK..  ...KK.  KKK...  .KKK..  ..K...  .KKK..  KK....",  // 11
};
constexpr bool IsCellRow(std::string_view row) {
  // Ten cells of 8 columns, less the gap that the last cell lacks: 10 * 8 - 2 = 78. Testing the
  // length first keeps the substr calls below in range.
  if (row.size() != kDigits * (kCellWidth + kCellGap) - kCellGap) {
    return false;
  }
  // Gap k sits just before cell k, so k starts at 1: columns 6 and 7 for the first gap, 70 and 71
  // for the last.
  for (std::size_t k = 1; k < kDigits; ++k) {
    if (row.substr(k * (kCellWidth + kCellGap) - kCellGap, kCellGap) != "  ") {
      return false;
    }
  }
  return true;
}
// A dropped or extra character would shift the digits after it, so such a row stops the build.
static_assert(std::ranges::all_of(kDigitCells, IsCellRow));

// The length of a braced list is fixed at compile time, so the index sequence spells out rows[0],
// rows[1] and so on as one list for Draw. The views borrow the strings in rows, which must stay
// alive until Draw returns.
template <std::size_t... I>
Picture DrawRows(const std::array<std::string, sizeof...(I)>& rows, std::index_sequence<I...>) {
  return Draw({std::string_view(rows[I])...});
}

// 334 x 15, white but for the digit cells; cell k has its top-left pixel at (2 + 36k, 4).
Picture DigitStrip() {
  constexpr std::size_t kWidth = 334;
  constexpr std::size_t kHeight = 15;
  constexpr std::size_t kLeft = 2;
  constexpr std::size_t kTop = 4;
  constexpr std::size_t kPitch = 36;
  std::array<std::string, kHeight> rows;
  // Every row needs its full width before the cells go in, because replace below overwrites
  // existing columns.
  rows.fill(std::string(kWidth, '.'));
  for (std::size_t y = 0; y < kCellHeight; ++y) {
    for (std::size_t k = 0; k < kDigits; ++k) {
      const std::string_view cell = kDigitCells[y].substr(k * (kCellWidth + kCellGap), kCellWidth);
      // Six characters replace six, so the row stays 334 wide and the later cells keep their
      // columns. For k = 3 and y = 0, the text from column 24 lands in row 4 at columns 110 to
      // 115; the last cell ends at column 331.
      rows[kTop + y].replace(kLeft + kPitch * k, kCellWidth, cell);
    }
  }
  return DrawRows(rows, std::make_index_sequence<kHeight>{});
}

// 32 x 19: a raised grey frame round a black field, on a blue border that is cut away.
Picture ScorePlate() {
  // Blue appears only in the outermost ring and is the top-left colour, so the shape is the 30 x
  // 17 plate inside it. The black field differs from blue and therefore stays solid.
  return Draw({
      "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",  // 00
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLLKB",  // 01
      "BLDDDDDDDDDDDDDDDDDDDDDDDDDDDDKB",  // 02
      "BLDKKKKKKKKKKKKKKKKKKKKKKKKKKDKB",  // 03
      "BLDKKKKKKKKKKKKKKKKKKKKKKKKKKDKB",  // 04
      "BLDKKKKKKKKKKKKKKKKKKKKKKKKKKDKB",  // 05
      "BLDKKKKKKKKKKKKKKKKKKKKKKKKKKDKB",  // 06
      "BLDKKKKKKKKKKKKKKKKKKKKKKKKKKDKB",  // 07
      "BLDKKKKKKKKKKKKKKKKKKKKKKKKKKDKB",  // 08
      "BLDKKKKKKKKKKKKKKKKKKKKKKKKKKDKB",  // 09
      "BLDKKKKKKKKKKKKKKKKKKKKKKKKKKDKB",  // 10
      "BLDKKKKKKKKKKKKKKKKKKKKKKKKKKDKB",  // 11
      "BLDKKKKKKKKKKKKKKKKKKKKKKKKKKDKB",  // 12
      "BLDKKKKKKKKKKKKKKKKKKKKKKKKKKDKB",  // 13
      "BLDKKKKKKKKKKKKKKKKKKKKKKKKKKDKB",  // 14
      "BLLLLLLLLLLLLLLLLLLLLLLLLLLLLDKB",  // 15
      "BDDDDDDDDDDDDDDDDDDDDDDDDDDDDDKB",  // 16
      "BKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKB",  // 17
      "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",  // 18
  });
}

const std::array<Picture, 4>& ShapePictures() {
  // The position in this list is the shape id, so the order must match the ids in pictures.h.
  // Being static, the array keeps the returned references valid after the call.
  static const std::array<Picture, 4> pictures = {Mole(), HitMole(), DigitStrip(), ScorePlate()};
  return pictures;
}

}  // namespace

const desktop::Picture& ShapePicture(int id) {
  // Negative ids must be refused before the cast below, which would turn -1 into a huge index.
  if (id < 0 || id >= static_cast<int>(ShapePictures().size())) {
    throw std::out_of_range("no picture for shape id " + std::to_string(id));
  }
  return ShapePictures()[static_cast<std::size_t>(id)];
}

// The plate form shows the very image its shape is cut from, so the two cannot drift apart.
const desktop::Picture& ScorePlatePicture() {
  // This number is the plate's position in ShapePictures() and has to change with it.
  return ShapePicture(3);
}

}  // namespace forms
