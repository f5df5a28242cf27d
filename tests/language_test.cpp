// Which language the player reads, from the locale settings a program starts with.
#include "texts/language.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LinuxCase {
  texts::LocaleSettings settings;  // forced, LANGUAGE, LC_ALL, LC_MESSAGES, LANG
  const char* language;
};

TEST(Language, OnLinuxAsGettextTakesIt) {
  const LinuxCase cases[] = {
      // No locale at all, and the locales that name no language: Japanese, as designed.
      {{"", "", "", "", ""}, "ja"},
      {{"", "", "", "", "C"}, "ja"},
      {{"", "", "", "", "POSIX"}, "ja"},
      {{"", "", "", "", "C.UTF-8"}, "ja"},
      {{"", "", "C.utf8", "", "en_US.UTF-8"}, "ja"},
      // gettext keeps to the C locale whatever LANGUAGE says.
      {{"", "en", "", "", "C.UTF-8"}, "ja"},
      {{"", "en", "", "", ""}, "ja"},
      // The locale of messages: LC_ALL, then LC_MESSAGES, then LANG; an empty one is unset.
      {{"", "", "", "", "ja_JP.UTF-8"}, "ja"},
      {{"", "", "", "", "ja_JP.eucJP"}, "ja"},
      {{"", "", "", "", "ja"}, "ja"},
      {{"", "", "", "", "en_US.UTF-8"}, "en"},
      {{"", "", "", "", "en_GB@euro"}, "en"},
      {{"", "", "", "", "de_DE.UTF-8"}, "en"},
      {{"", "", "", "ja_JP.UTF-8", "en_US.UTF-8"}, "ja"},
      {{"", "", "en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8"}, "en"},
      {{"", "", "ja_JP.UTF-8", "C", "en_US.UTF-8"}, "ja"},
      {{"", "", "", "C", "ja_JP.UTF-8"}, "ja"},
      // LANGUAGE, a list by preference, before the locale: its first language with a table.
      {{"", "en", "", "", "ja_JP.UTF-8"}, "en"},
      {{"", "ja", "", "", "en_US.UTF-8"}, "ja"},
      {{"", "fr:ja_JP:en", "", "", "de_DE.UTF-8"}, "ja"},
      {{"", "fr:de", "", "", "ja_JP.UTF-8"}, "en"},
      {{"", "::ja", "", "", "en_US.UTF-8"}, "ja"},
      // TASKMOLE_LANG forces a language of a table; any other value leaves it to the locale.
      {{"en", "", "", "", ""}, "en"},
      {{"en", "ja", "ja_JP.UTF-8", "", ""}, "en"},
      {{"ja", "", "", "", "en_US.UTF-8"}, "ja"},
      {{"ja_JP.UTF-8", "", "", "", "C"}, "ja"},
      {{"fr", "", "", "", "ja_JP.UTF-8"}, "ja"},
      {{"C", "", "", "", "en_US.UTF-8"}, "en"},
  };
  for (const LinuxCase& c : cases) {
    const texts::LocaleSettings& s = c.settings;
    EXPECT_EQ(texts::ForGettext(s).language, c.language)
        << "TASKMOLE_LANG=" << s.forced << " LANGUAGE=" << s.language << " LC_ALL=" << s.lcAll
        << " LC_MESSAGES=" << s.lcMessages << " LANG=" << s.lang;
  }
}

TEST(Language, OnWindowsTheUsersInterfaceLanguage) {
  struct Case {
    const char* forced;
    const char* uiLanguage;  // "" where the system names none (Wine on the C locale)
    const char* language;
  };
  const Case cases[] = {
      {"", "ja", "ja"},   {"", "en", "en"},   {"", "de", "en"},   {"", "zh", "en"},
      {"", "", "ja"},     {"en", "ja", "en"}, {"ja", "en", "ja"}, {"en", "", "en"},
      {"xx", "en", "en"}, {"xx", "ja", "ja"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texts::ForWindows(c.forced, c.uiLanguage).language, c.language)
        << "TASKMOLE_LANG=" << c.forced << " interface " << c.uiLanguage;
  }
}

TEST(Language, EveryTableHasEveryText) {
  // A table with a text left out would show the player nothing there.
  for (const texts::PlayerTexts* t : texts::kTables) {
    for (std::string_view text :
         {t->language,    t->prompt,       t->score,       t->ranked,      t->notSaved,
          t->laughedAt,   t->menuHiScore,  t->menuVersion, t->menuEnd,     t->hiScoreLine,
          t->hiScoreNone, t->versionTitle, t->versionOk,   t->gameName,    t->regionDataFailed,
          t->shapeFailed, t->faceText,     t->faceMaker,   t->faceVersion, t->appName,
          t->comment,     t->summary,      t->aboutPlay,   t->aboutScores})
      EXPECT_FALSE(text.empty()) << t->language;
    // Each table is found by its own language.
    EXPECT_EQ(texts::TableNamed(t->language), t);
  }
}

}  // namespace
