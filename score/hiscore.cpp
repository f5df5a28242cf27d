#include "score/hiscore.h"

#include <array>
#include <vector>

#include "desktop/platform.h"
#include "runtime/values.h"
#include "score/settings.h"

namespace score {

namespace {

constexpr std::string_view kSection = "Data";
constexpr int kRanks = 5;

std::string Key(int rank) {
  return "HISCORE" + runtime::DecimalText(rank);
}

std::string Record(std::string_view score, std::string_view name) {
  // The time stamp is taken as the record is written.
  std::string record(score);
  record.append(",").append(name).append(",");
  record.append(runtime::FormatDateTime(desktop::Sys().Now()));
  return record;
}

// The number before an entry's first ","; an entry without any "," (edited by hand) counts
// its whole text.
double StoredScore(std::string_view entry) {
  const std::vector<std::string> fields = runtime::Split(entry, ",");
  return fields.empty() ? 0.0 : runtime::Val(fields.front());
}

// Where a result enters a table, 1 to 5, or 0; the table then holds it there.
int Place(IniText& ini, std::string_view score, std::string_view name, double added, int mode) {
  for (int rank = 1; rank <= kRanks; ++rank) {
    const std::string entry = ini.Read(kSection, Key(rank));
    if (entry.empty()) {
      ini.Write(kSection, Key(rank), Record(score, name));
      return rank;
    }
    const double stored = StoredScore(entry);
    // Strictly better only: an equal score stays below the older one.
    const bool beats = (mode == RANK_HIGHER_FIRST && added > stored) ||
                       (mode == RANK_LOWER_FIRST && added < stored);
    if (beats) {
      for (int j = kRanks - 1; j >= rank; --j) {
        ini.Copy(kSection, Key(j), Key(j + 1));
      }
      ini.Write(kSection, Key(rank), Record(score, name));
      return rank;
    }
  }
  return 0;
}

}  // namespace

Registration RegisterResult(std::string_view score, std::string_view name, int mode) {
  // Ranked as the file will keep it: a score with a line break or of hundreds of bytes is stored
  // cut, and a record that keeps nothing is no result.
  const std::string kept = ValueAsRead(Record(score, name));
  if (kept.empty()) return {};
  const double added = StoredScore(kept);
  // The whole table is read and written back once, under the lock; a rank is only told when
  // the table holding it was saved.
  int rank = 0;
  const SaveResult saved =
      UpdateIni([&](IniText& ini) { rank = Place(ini, score, name, added, mode); });
  Registration out;
  if (saved) {
    out.rank = static_cast<std::int16_t>(rank);
    return out;
  }
  IniText table = ReadIniText();
  out.refusedRank = static_cast<std::int16_t>(Place(table, score, name, added, mode));
  out.why = saved.why;
  return out;
}

std::int16_t RegisterHiScore(std::string_view score, std::string_view name, int mode) {
  return RegisterResult(score, name, mode).rank;
}

std::array<std::string, 5> GetHiScores() {
  const IniText ini = ReadIniText();
  std::array<std::string, 5> table;
  for (int rank = 1; rank <= kRanks; ++rank) {
    table[static_cast<std::size_t>(rank - 1)] = ini.Read(kSection, Key(rank));
  }
  return table;
}

}  // namespace score
