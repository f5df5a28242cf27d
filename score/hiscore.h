#pragma once
// The table of the five best results, kept in the settings file only: section "Data", keys
// "HISCORE1" (the best) to "HISCORE5", each holding "score,name,yyyy/mm/dd hh:mm:ss" or nothing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace score {

constexpr int RANK_HIGHER_FIRST = 0;
constexpr int RANK_LOWER_FIRST = 1;

// Enters a result at its place, moving the entries below it down one rank (the fifth drops
// out), and returns the rank it took, 1 to 5, or 0 when it did not enter or the table could not
// be read or saved (the file then as it was). An empty entry is
// filled whatever lies below it; a score equal to a stored one goes below it; with a mode other
// than the two above a result only fills an empty entry.
std::int16_t RegisterHiScore(std::string_view score, std::string_view name, int mode);

// A registration as the game reports it: where the result was saved, or, when its save was
// refused, where it would have gone (in the table as it reads, an unreadable one as empty) and
// why it was refused.
struct Registration {
  std::int16_t rank = 0;         // 1 to 5 where saved, else 0
  std::int16_t refusedRank = 0;  // 1 to 5 where it would have ranked but was not saved, else 0
  const char* why = "";          // why the save was refused, "" when it was not
};
Registration RegisterResult(std::string_view score, std::string_view name, int mode);

// The five stored records, best first, from one read of the file: never two tables mixed.
std::array<std::string, 5> GetHiScores();

}  // namespace score
