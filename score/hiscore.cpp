#include "score/hiscore.h"

#include <vector>

#include "desktop/platform.h"
#include "desktop/values.h"
#include "score/settings.h"

namespace score {

namespace {

constexpr std::string_view kSection = "Data";
constexpr int kRanks = 5;

std::string Key(int rank) {
  return "HISCORE" + desktop::DecimalText(rank);
}

std::string Record(std::string_view score, std::string_view name) {
  // The time stamp is taken as the record is written.
  std::string record(score);
  record.append(",").append(name).append(",");
  record.append(desktop::FormatDateTime(desktop::Sys().Now()));
  return record;
}

void WriteRecord(int rank, std::string_view score, std::string_view name) {
  WriteIni(kSection, Key(rank), Record(score, name));
}

// The number before an entry's first ","; an entry without any "," (edited by hand) counts
// its whole text.
double StoredScore(std::string_view entry) {
  const std::vector<std::string> fields = desktop::Split(entry, ",");
  return fields.empty() ? 0.0 : desktop::Val(fields.front());
}

}  // namespace

std::int16_t RegisterHiScore(std::string_view score, std::string_view name, int mode) {
  // Ranked as the file will keep it: a score with a line break or of hundreds of bytes is stored
  // cut, and a record that keeps nothing is no result.
  const std::string kept = ValueAsRead(Record(score, name));
  if (kept.empty()) {
    return 0;
  }
  if (ReadIni(kSection, Key(1)).empty()) {
    WriteRecord(1, score, name);
    return 1;
  }
  const double added = StoredScore(kept);
  for (int rank = 1; rank <= kRanks; ++rank) {
    const std::string entry = ReadIni(kSection, Key(rank));
    if (entry.empty()) {
      WriteRecord(rank, score, name);
      return static_cast<std::int16_t>(rank);
    }
    const double stored = StoredScore(entry);
    // Strictly better only: an equal score stays below the older one.
    const bool beats = (mode == RANK_HIGHER_FIRST && added > stored) ||
                       (mode == RANK_LOWER_FIRST && added < stored);
    if (beats) {
      // The records below move down one rank and the new one takes its place in a single
      // write of the file, so that a crash between the moves cannot leave a rank twice.
      IniEntries moves;
      for (int j = kRanks - 1; j >= rank; --j) {
        moves.emplace_back(Key(j + 1), ReadIni(kSection, Key(j)));
      }
      moves.emplace_back(Key(rank), Record(score, name));
      WriteIniEntries(kSection, moves);
      return static_cast<std::int16_t>(rank);
    }
  }
  return 0;
}

std::string GetHiScore(int rank) {
  return ReadIni(kSection, Key(rank));
}

}  // namespace score
