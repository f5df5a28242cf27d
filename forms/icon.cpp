#include "forms/pictures.h"

#include <cstddef>

namespace forms {

namespace {

using desktop::Picture;
using desktop::Rgb;

// The icons' colours.
constexpr std::initializer_list<std::pair<char, desktop::Argb>> kPalette = {
    {'.', desktop::kTransparent}, {'K', Rgb(32, 12, 0)},  // outline, pupils, mouth
    {'O', Rgb(225, 73, 0)},                               // fur
    {'o', Rgb(170, 45, 0)},                               // fur in shade
    {'h', Rgb(250, 130, 60)},                             // fur in light, paws
    {'W', Rgb(255, 255, 255)},                            // eyes, glints, teeth
    {'p', Rgb(240, 120, 140)},                            // nose, cheeks
    {'c', Rgb(255, 240, 220)},                            // claws
    {'r', Rgb(160, 45, 25)},                              // earth, lit clods and rim
    {'E', Rgb(120, 20, 10)},                              // earth
    {'e', Rgb(80, 10, 5)},                                // earth in shade
    {'Y', Rgb(255, 220, 0)},                              // star
    {'y', Rgb(235, 150, 0)},                              // star in shade
};

// An orange-red mole with big round eyes rising from a mound of dark-red earth, a small yellow
// star in the top right corner. Light falls from the top left: highlights on that side of the
// head, a darker rim on the other.
Picture Icon() {
  return Picture::FromPixelMap(
      {
          "............................Y...",  // 00
          "............................Y...",  // 01
          ".........................YYYYYYY",  // 02
          ".............KKKKKK.......YYYYY.",  // 03
          "...........KKhhOOOOKK......YyY..",  // 04
          ".........KKhhOOOOOOOoKK...Yy.yY.",  // 05
          "........KOhOOOOOOOOOOOoK..y...y.",  // 06
          ".......KOhOOOOOOOOOOOOOoK.......",  // 07
          "......KOOKKKKOOOOOOKKKKOoK......",  // 08
          ".....KOOKWWWWKOOOOKWWWWKOoK.....",  // 09
          ".....KOKWWKKWWKOOKWWKKWWKoK.....",  // 10
          ".....KOKWKWKKWKOOKWKWKKWKoK.....",  // 11
          ".....KOKWKKKKWKOOKWKKKKWKoK.....",  // 12
          ".....KOKWWKKWWKOOKWWKKWWKoK.....",  // 13
          ".....KOOKWWWWKOOOOKWWWWKOoK.....",  // 14
          ".....KOOOKKKKOOOOOOKKKKOOoK.....",  // 15
          ".....KOppOOOOOOOOOOOOOOppoK.....",  // 16
          ".....KOOOOOOOKppppKOOOOOOoK.....",  // 17
          ".....KOOOOOOOOKppKOOOOOOOoK.....",  // 18
          ".....KOOOOOKOOOKKOOOKOOOOoK.....",  // 19
          ".....KOOOOOOKKOWWOKKOOOOOoK.....",  // 20
          ".....KOOOOOOOOKWWKOOOOOOOoK.....",  // 21
          "...KKKKOOOOOOOOKKOOOOOOOoKKKK...",  // 22
          "..KhhhhKOOOOOOOOOOOOOOOoKhhhhK..",  // 23
          "..KhhhhhKOOOOOOOOOOOOOoKhhhhhK..",  // 24
          "..KchchcKrrrrrrrrrrrrrrKchchcK..",  // 25
          ".rrrrrrrrEEEEEEEEEEEEEErrrrrrrr.",  // 26
          "rEEEEEEEEEErrEEEEEEEEEEEEEEEEEEr",  // 27
          "EEEErrEEEEEEEEEEEEEErrEEEEEEEEEE",  // 28
          "EEEEEEEEEEEEEEeEEEEEEEEEEEErEEEE",  // 29
          "eeEEeeEEEeEEEEeeeeEEEEeEEEEEeeee",  // 30
          "eeeeeeeEeeeeeeeeeeeeEeeeeeeeeeee",  // 31
      },
      kPalette);
}

// The same mole drawn again at 16 x 16, for small sizes: halving the big one blurs its outline
// and its eyes away.
Picture SmallIcon() {
  return Picture::FromPixelMap(
      {
          "......KKKK....Y.",  // 00
          "....KKhhOOKK.YYY",  // 01
          "...KhOOOOOOoK.Y.",  // 02
          "..KOKKKOOKKKoK..",  // 03
          "..KKWWWKKWWWKK..",  // 04
          "..KKWKWKKWKWKK..",  // 05
          "..KKWWWKKWWWKK..",  // 06
          "..KOKKKOOKKKoK..",  // 07
          "..KpOOOppOOOpK..",  // 08
          "..KOOOKWWKOOoK..",  // 09
          ".KKKOOOKKOOoKKK.",  // 10
          "KhhhKrrrrrrKhhhK",  // 11
          "rEEEEEEEEEEEEEEr",  // 12
          "EEErEEEEEEEErEEE",  // 13
          "EEEEEEEEEEEEEErE",  // 14
          "eeeeeEeeeeeeeeee",  // 15
      },
      kPalette);
}

// Each pixel the picture's pixel under its centre.
Picture Nearest(const Picture& from, int size) {
  Picture to{size, size, {}};
  to.pixels.reserve(static_cast<std::size_t>(size * size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x)
      to.pixels.push_back(
          from.At((2 * x + 1) * from.width / (2 * size), (2 * y + 1) * from.height / (2 * size)));
  }
  return to;
}

}  // namespace

const desktop::Picture& IconPicture() {
  static const Picture icon = Icon();
  return icon;
}

desktop::Picture IconPictureAt(int size) {
  static const Picture small = SmallIcon();
  const Picture& icon = IconPicture();
  return Nearest(size >= icon.width ? icon : small, size);
}

}  // namespace forms
