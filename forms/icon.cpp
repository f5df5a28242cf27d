#include "forms/pictures.h"

namespace forms {

namespace {

using desktop::Picture;
using desktop::Rgb;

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
      {
          {'.', desktop::kTransparent},
          {'K', Rgb(32, 12, 0)},      // outline, pupils, mouth
          {'O', Rgb(225, 73, 0)},     // fur
          {'o', Rgb(170, 45, 0)},     // fur in shade
          {'h', Rgb(250, 130, 60)},   // fur in light, paws
          {'W', Rgb(255, 255, 255)},  // eyes, glints, teeth
          {'p', Rgb(240, 120, 140)},  // nose, cheeks
          {'c', Rgb(255, 240, 220)},  // claws
          {'r', Rgb(160, 45, 25)},    // earth, lit clods and rim
          {'E', Rgb(120, 20, 10)},    // earth
          {'e', Rgb(80, 10, 5)},      // earth in shade
          {'Y', Rgb(255, 220, 0)},    // star
          {'y', Rgb(235, 150, 0)},    // star in shade
      });
}

}  // namespace

const desktop::Picture& IconPicture() {
  static const Picture icon = Icon();
  return icon;
}

}  // namespace forms
