#include "desktop/font_faces.h"

#include "texts/player_texts.h"

namespace desktop {

namespace {
// Windows' own faces first (a Windows without its Japanese fonts), then those of Linux
// desktops (and so of Wine), then the generic families a font matcher knows.
constexpr std::string_view kGothic[] = {"MS PGothic",       "Meiryo",     "Yu Gothic", "IPAPGothic",
                                        "Noto Sans CJK JP", "VL PGothic", "sans-serif"};
constexpr std::string_view kMincho[] = {"MS PMincho",        "Yu Mincho", "IPAPMincho",
                                        "Noto Serif CJK JP", "IPAMincho", "serif"};
constexpr std::string_view kTimes[] = {"Liberation Serif", "DejaVu Serif", "Noto Serif", "serif"};
// Tahoma first, which Wine has of its own (and a prefix may replace): Wine measures Liberation
// Sans, Arial's metric twin and the face of Linux desktops, wider than it draws it unsmoothed at
// the prompt's size (169 pixels for 161 drawn), and the balloon would end well past its text.
constexpr std::string_view kArial[] = {"Tahoma",      "Liberation Sans", "Arimo",
                                       "DejaVu Sans", "Noto Sans",       "sans-serif"};
constexpr FontFaces kFaces[] = {
    {texts::kJapanese.faceText, kGothic},
    {texts::kJapanese.faceMaker, kMincho},
    {texts::kJapanese.faceVersion, kTimes},
    {texts::kEnglish.faceText, kArial},
};
}  // namespace

std::span<const FontFaces> FontSubstitutes() {
  return kFaces;
}

}  // namespace desktop
