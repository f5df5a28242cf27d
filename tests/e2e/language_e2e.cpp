// The game in the player's language, as each build takes it from the locale it is started
// with: the start prompt's balloon holds the whole text of that language, and the menu, the
// version dialog and the result box speak it too.
#include <X11/keysym.h>

#include <locale.h>
#include <QFontMetrics>

#include <cstdlib>
#include <map>

#include "desktop/x11/qt_canvas.h"
#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr int kDialogWidth = 263, kDialogHeight = 75;
constexpr const char* kEnglishPrompt = "Press ENTER to start, ESC to quit!";

bool UnderWine() {
  return std::getenv("TASKMOLE_LAUNCHER") != nullptr;
}

// Every variable that could name a language, unset; then the case's own.
void SetLocale(GameProcess& game, const std::map<std::string, std::string>& set) {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "TASKMOLE_LANG"})
    game.SetEnvironment(name, std::nullopt);
  for (const auto& [name, value] : set)
    game.SetEnvironment(name, value);
}

struct LocaleCase {
  const char* name;
  std::map<std::string, std::string> environment;
  const char* language;
};

const LocaleCase kLocales[] = {
    {"NoLocale", {}, "ja"},
    {"C", {{"LANG", "C"}}, "ja"},
    {"CUtf8", {{"LANG", "C.UTF-8"}}, "ja"},
    {"LangJapanese", {{"LANG", "ja_JP.UTF-8"}}, "ja"},
    {"LcAllJapanese", {{"LC_ALL", "ja_JP.UTF-8"}}, "ja"},
    {"LangEnglish", {{"LANG", "en_US.UTF-8"}}, "en"},
    {"LcAllEnglish", {{"LC_ALL", "en_US.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, "en"},
    {"ForcedEnglish", {{"TASKMOLE_LANG", "en"}, {"LANG", "C.UTF-8"}}, "en"},
    {"ForcedJapanese", {{"TASKMOLE_LANG", "ja"}, {"LC_ALL", "en_US.UTF-8"}}, "ja"},
};

// Wine takes a locale from LANG only where the system has it (else it calls it English), and
// Qt falls back on other fonts and formats where it is missing: the cases mean what they say
// only with both locales generated, as tools/install-packages.sh test does.
::testing::AssertionResult LocalesInstalled() {
  for (const char* name : {"ja_JP.UTF-8", "en_US.UTF-8"}) {
    const locale_t l = newlocale(LC_ALL_MASK, name, nullptr);
    if (l == locale_t{})
      return ::testing::AssertionFailure()
             << name << " is not generated (tools/install-packages.sh test)";
    freelocale(l);
  }
  return ::testing::AssertionSuccess();
}

// The columns of the balloon's body in which its text left ink: rows 2 to 14, between the
// outline's top and bottom lines, left of the right end piece.
std::pair<int, int> InkColumns(const QImage& balloon) {
  int first = -1, last = -1;
  for (int x = 8; x < balloon.width() - 7; ++x) {
    for (int y = 2; y < 15; ++y) {
      if (balloon.pixel(x, y) == kBlack) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return {first, last};
}

// The balloon each language showed first in this run, to hold its other settings against.
std::map<std::string, QImage>& BalloonsSeen() {
  static std::map<std::string, QImage> seen;
  return seen;
}

class LanguageOfLocale : public E2eTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(LanguageOfLocale, PromptStandsWholeInItsBalloon) {
  const LocaleCase& c = GetParam();
  ASSERT_TRUE(LocalesInstalled());
  SetLocale(game_, c.environment);
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  const XWindow balloon = *x_.FindOne("frmTalk");
  const Rect b = x_.Geometry(balloon);
  const QImage shown = x_.Grab(b);
  const std::string language = c.language;
  const char* prompt = language == "en" ? kEnglishPrompt : kPrompt;
  if (!UnderWine()) {
    // Measured as the Linux build measures it, in the language's face.
    const char* face = language == "en" ? "Arial" : "ＭＳ Ｐゴシック";
    const QFontMetrics metrics(desktop::x11::ToQFont(desktop::Font{face, 8.25f}));
    EXPECT_EQ(b.right - b.left, metrics.horizontalAdvance(QString::fromUtf8(prompt)) + 15);
  }
  // The text is whole: its ink runs from the text's origin to within its last letter's width
  // of the right end piece, and not into it.
  const auto [first, last] = InkColumns(shown);
  EXPECT_GE(first, 8);
  EXPECT_LE(first, 10);
  EXPECT_GE(last, b.right - b.left - 7 - 4) << "the text stops short of its balloon's end";
  // Every setting of one language shows the same balloon, pixel for pixel; the two languages'
  // differ, the English the shorter.
  auto& seen = BalloonsSeen();
  const auto same = seen.find(language);
  if (same == seen.end()) {
    seen[language] = shown;
    Shot(std::string("language-prompt-") + language);
  } else {
    EXPECT_TRUE(same->second == shown) << "not the balloon of the language's other settings";
  }
  if (seen.count("ja") != 0 && seen.count("en") != 0) {
    EXPECT_LT(seen["en"].width(), seen["ja"].width());
  }
  x_.Tap(XK_Escape, 10);
  EXPECT_EQ(game_.WaitForExit(Scaled(10000)), 0);
}

INSTANTIATE_TEST_SUITE_P(Locales, LanguageOfLocale, ::testing::ValuesIn(kLocales),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) {
                           return std::string(info.param.name);
                         });

struct ShownTexts {
  const char* menu;
  const char* submenu;
  const char* versionTitle;
  const char* laughedAt;
};

constexpr ShownTexts kEnglishShown = {
    "menu\tHigh Scores | - | About | - | Quit",
    "submenu\t#1: 2026/01/02 03:04:05 : 80 pts | #2: (none) | #3: (none) | #4: (none) | "
    "#5: (none)",
    "About", "box\ttaskmole\tThe moles are laughing at you!"};
constexpr ShownTexts kJapaneseShown = {
    "menu\tハイスコア | - | バージョン情報 | - | 終了",
    "submenu\t1位:2026/01/02 03:04:05 : 80点 | 2位:(なし) | 3位:(なし) | 4位:(なし) | 5位:(なし)",
    kVersionTitle, "box\ttaskmole\tモグラに笑われますぞ！"};

struct Throughout {
  const char* name;  // of the case and its screenshots
  std::map<std::string, std::string> environment;
  const ShownTexts* texts;
};

const Throughout kThroughout[] = {
    {"en", {{"LANG", "en_US.UTF-8"}}, &kEnglishShown},
    {"ja", {{"LANG", "ja_JP.UTF-8"}}, &kJapaneseShown},
};

class Language : public E2eTest, public ::testing::WithParamInterface<Throughout> {};

// In the language of the locale on both builds (on Wine, as Wine takes it from LANG): the menu
// and its high-score lines, the version dialog and the result box.
TEST_P(Language, Throughout) {
  const ShownTexts& t = *GetParam().texts;
  const std::string shot = std::string(GetParam().name) + "-";
  ASSERT_TRUE(LocalesInstalled());
  SetLocale(game_, GetParam().environment);
  game_.WriteIni("[Data]\nHISCORE1=80,,2026/01/02 03:04:05\n");
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  Shot(shot + "prompt");
  const Rect mole = x_.Geometry(*x_.FindOne("frmMain"));
  const Rect balloon = x_.Geometry(*x_.FindOne("frmTalk"));
  const QImage moleAtPrompt = x_.Grab(mole), balloonAtPrompt = x_.Grab(balloon);

  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  EXPECT_TRUE(WaitForTrace(t.menu, 3000));
  ASSERT_NO_FATAL_FAILURE(PressInMenu(XK_Down));
  ASSERT_TRUE(KeyUntilMenus(XK_Right, 2)) << "no submenu";
  EXPECT_TRUE(WaitForTrace(t.submenu, 3000));
  ASSERT_TRUE(WaitForDrawn(MenuWindows().back()));
  Shot(shot + "menu");
  ASSERT_TRUE(KeyUntilMenus(XK_Left, 1)) << "the submenu stays";
  ASSERT_TRUE(TryChoose(2)) << "the menu went away before the version dialog was chosen";

  const XWindow dialog = WaitForWindow(t.versionTitle, 5000);
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(WaitForDrawn(dialog));
  // Wine paints the frame first, then the body, then its button, black until each is done;
  // and the mole and the balloon under the closed menu again.
  const Rect d = ClientArea(dialog, kDialogWidth, kDialogHeight);
  ASSERT_TRUE(WaitFor(
      [&] {
        const QImage body = x_.Grab(d);
        return (body.pixel(2, 2) & 0xFFFFFF) != 0 && (body.pixel(212, 44) & 0xFFFFFF) != 0 &&
               x_.Grab(mole) == moleAtPrompt && x_.Grab(balloon) == balloonAtPrompt;
      },
      5000))
      << "the dialog, or the game under the menu, is not drawn";
  Shot(shot + "dialog");
  x_.Tap(XK_Return, 10);  // OK
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(t.versionTitle); }, 5000));

  ASSERT_NO_FATAL_FAILURE(StartRound());
  const Round round = PlayRound(0);
  ASSERT_EQ(round.positions.size(), 25u);
  ASSERT_TRUE(WaitForTrace(t.laughedAt, 5000));
  const XWindow box = WaitForWindow("taskmole", 3000);
  ASSERT_NE(box, 0u);
  ASSERT_TRUE(WaitForBoxText(box));
  Shot(shot + "box");
}

INSTANTIATE_TEST_SUITE_P(Languages, Language, ::testing::ValuesIn(kThroughout),
                         [](const ::testing::TestParamInfo<Throughout>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
