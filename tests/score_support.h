#pragma once
// Reads and writes of one key of the settings file, which only the tests and the fuzzers make:
// the game reads its table whole (GetHiScores) and changes it in one transaction (UpdateIni).
#include <string>
#include <string_view>

#include "score/settings.h"

namespace score {

// The value of key in section, read from the file afresh (see IniText::Read).
inline std::string ReadIni(std::string_view section, std::string_view key) {
  return ReadIniText().Read(section, key);
}

// The stored record of a rank, "" for an empty entry.
inline std::string GetHiScore(int rank) {
  return ReadIni("Data", "HISCORE" + std::to_string(rank));
}

// Sets key in section to value, creating the file, the section and the key as needed; false
// when the write is refused or fails (see UpdateIni), the file then as it was.
inline bool WriteIni(std::string_view section, std::string_view key, std::string_view value) {
  return UpdateIni([&](IniText& ini) { ini.Write(section, key, value); }).saved;
}

}  // namespace score
