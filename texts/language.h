#pragma once
// Which table of texts/player_texts.h the player reads: the one of the player's language, the
// first table where the system names no language, the table of kOtherwise for a language the
// game does not speak. TASKMOLE_LANG, when it names a language of a table, forces it.
#include <cstdlib>
#include <string>
#include <string_view>

#include "texts/player_texts.h"

namespace texts {

// The environment variable of the game's own that forces a language: "ja", "en" (or a locale
// name, "en_US.UTF-8"). Another value, or none, leaves the choice to the system.
inline constexpr const char* kForceVariable = "TASKMOLE_LANG";

// The table whose language a locale or language name names: "ja", "ja_JP.UTF-8", "ja-JP",
// "en_GB@euro". Nothing for a name of no language (C, POSIX, C.UTF-8, empty) or of one
// without a table.
inline const PlayerTexts* TableNamed(std::string_view name) {
  const std::string_view code = name.substr(0, name.find_first_of("_-.@"));
  for (const PlayerTexts* table : kTables) {
    if (table->language == code) return table;
  }
  return nullptr;
}

// Whether a locale name names no language: none given, C, POSIX and their variants (C.UTF-8).
inline bool NamesNoLanguage(std::string_view locale) {
  const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  return base.empty() || base == "C" || base == "POSIX";
}

inline const PlayerTexts& Otherwise() {
  const PlayerTexts* table = TableNamed(kOtherwise);
  return table != nullptr ? *table : *kTables[0];
}

// The locale settings of a process, each empty where the variable is unset.
struct LocaleSettings {
  std::string forced;  // TASKMOLE_LANG
  std::string language, lcAll, lcMessages, lang;
};

inline LocaleSettings EnvironmentLocale() {
  auto get = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  };
  return LocaleSettings{get(kForceVariable), get("LANGUAGE"), get("LC_ALL"), get("LC_MESSAGES"),
                        get("LANG")};
}

// The locale of messages, as a C library takes it: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty.
inline std::string_view MessagesLocale(const LocaleSettings& s) {
  for (const std::string* v : {&s.lcAll, &s.lcMessages, &s.lang}) {
    if (!v->empty()) return *v;
  }
  return {};
}

// The player's language as gettext takes it: LANGUAGE, a list of languages by preference
// ("fr:en"), unless the locale of messages names none, which gettext then keeps to; else that
// locale. Of a list, the first language with a table; a list with none is a language the game
// does not speak.
inline const PlayerTexts& ForGettext(const LocaleSettings& s) {
  if (const PlayerTexts* forced = TableNamed(s.forced)) return *forced;
  const std::string_view locale = MessagesLocale(s);
  if (NamesNoLanguage(locale)) return *kTables[0];
  if (!s.language.empty()) {
    std::string_view list = s.language;
    while (!list.empty()) {
      const std::size_t colon = list.find(':');
      if (const PlayerTexts* table = TableNamed(list.substr(0, colon))) return *table;
      list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
    }
    return Otherwise();
  }
  const PlayerTexts* table = TableNamed(locale);
  return table != nullptr ? *table : Otherwise();
}

// The player's language on Windows: the user's interface language (its ISO 639 code), or none
// given where the system names none (Wine on a C locale, which calls that English).
inline const PlayerTexts& ForWindows(std::string_view forced, std::string_view uiLanguage) {
  if (const PlayerTexts* table = TableNamed(forced)) return *table;
  if (uiLanguage.empty()) return *kTables[0];
  const PlayerTexts* table = TableNamed(uiLanguage);
  return table != nullptr ? *table : Otherwise();
}

}  // namespace texts
