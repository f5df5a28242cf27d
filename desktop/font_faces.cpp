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
// Arial's metric twin first, as Linux desktops (and Wine, which has no Arial of its own, through
// them) have it.
constexpr std::string_view kArial[] = {"Liberation Sans", "Arimo", "DejaVu Sans", "Noto Sans",
                                       "sans-serif"};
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
