// Fuzzes the high-score table: registrations into whatever the settings file holds.
//
// Input (see fuzz_input.h): choices "M F": M picks the mode (higher first, lower first, and two
// others), F bit 0 starts without a file. Parts: the file, then the score and the name of each
// registration, in turn.
//
// A record keeps only what the file can hold: the text up to a line break or NUL, and 510
// bytes of it. A registration must rank the record as it is kept, or the table read back would
// be out of order; a record that keeps nothing is no result.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/platform.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/ini_model.h"
#include "fuzz/scratch_app.h"
#include "runtime/values.h"
#include "score/hiscore.h"
#include "score/settings.h"
#include "tests/score_support.h"

namespace {

using namespace fuzz;

constexpr int kModes[] = {score::RANK_HIGHER_FIRST, score::RANK_LOWER_FIRST, 2, -1};
constexpr int kRanks = 5;
constexpr std::size_t kMaxRegistrations = 6;

using Table = std::array<std::string, kRanks + 1>;  // ranks 1 to 5; [0] stays empty

Table Stored() {
  Table t;
  for (int rank = 1; rank <= kRanks; ++rank) {
    t[rank] = score::GetHiScore(rank);
  }
  return t;
}

// The number a record ranks by: that of its text before the first ",".
double ScoreOf(std::string_view record) {
  return runtime::Val(record.substr(0, record.find(',')));
}

bool Beats(double a, double b, int mode) {
  return (mode == score::RANK_HIGHER_FIRST && a > b) || (mode == score::RANK_LOWER_FIRST && a < b);
}

// The records fill the ranks from 1 down without a gap, and none beats the one above it.
bool InRankOrder(const Table& t, int mode) {
  for (int rank = 1; rank <= kRanks; ++rank) {
    if (t[rank].empty()) {
      for (int below = rank + 1; below <= kRanks; ++below) {
        if (!t[below].empty()) return false;
      }
      return true;
    }
    if (std::isnan(ScoreOf(t[rank]))) return false;
    if (rank > 1 && Beats(ScoreOf(t[rank]), ScoreOf(t[rank - 1]), mode)) return false;
  }
  return true;
}

std::string Show(const Table& t) {
  std::string s;
  for (int rank = 1; rank <= kRanks; ++rank) {
    s += std::to_string(rank) + ":" + t[rank] + "|";
  }
  return s;
}

// What the file holds besides the table.
model::Profile::Entries Rest(const std::optional<std::string>& file) {
  model::Profile::Entries rest = model::Profile(file.value_or("")).All();
  for (int rank = 1; rank <= kRanks; ++rank) {
    rest.erase({"data", "hiscore" + std::to_string(rank)});
  }
  return rest;
}

// Whether registering `record` into the file would leave one read as UTF-16 (its NULs beside the
// new lines' brackets), which a save refuses: the entries as the registration writes them, from
// rank 5 up to the new record's.
bool WouldReadAsWide(const std::optional<std::string>& file, const Table& before,
                     const std::string& record, const std::string& written, int mode) {
  int rank = 0;
  for (int r = kRanks; r >= 1 && !record.empty(); --r) {
    if (before[r].empty() || Beats(ScoreOf(record), ScoreOf(before[r]), mode)) rank = r;
  }
  if (rank == 0) return false;
  std::string text = file.value_or("");
  const auto write = [&](int r, const std::string& value) {
    text = model::Write(text, "Data", "HISCORE" + std::to_string(r), value,
                        file ? model::NewlineOf(*file) : model::kSystemNewline);
  };
  if (!before[rank].empty()) {
    for (int r = kRanks - 1; r >= rank; --r)
      write(r + 1, before[r]);
  }
  write(rank, written);
  return model::LeftAlone(text);
}

void Register(std::string_view scoreText, std::string_view name, int mode) {
  const Table before = Stored();
  const std::optional<std::string> file = ScratchApp::Get().File();
  const std::string fileText = file.value_or("<none>");

  const int rank = score::RegisterHiScore(scoreText, name, mode);

  const Table after = Stored();
  const std::optional<std::string> fileAfter = ScratchApp::Get().File();
  const std::string written = std::string(scoreText) + "," + std::string(name) + "," +
                              runtime::FormatDateTime(desktop::Sys().Now());
  const std::string record = model::IniValue(model::StoredValue(written));
  const std::string rankText = std::to_string(rank);
  const std::string modeText = std::to_string(mode);
#define SHOWN                                                                   \
  {"file", fileText}, {"score", scoreText}, {"name", name}, {"mode", modeText}, \
      {"rank", rankText}, {"before", Show(before)}, {"after", Show(after)}, {"record", record}

  FUZZ_CHECK(rank >= 0 && rank <= kRanks, SHOWN);
  if (model::LeftAlone(file)) {
    // A file the program may not rewrite takes no record, and no rank is told.
    FUZZ_CHECK(rank == 0 && fileAfter == file, SHOWN);
    return;
  }
  if (rank == 0 && fileAfter == file && WouldReadAsWide(file, before, record, written, mode)) {
    return;  // refused: the table could not be read again
  }
  // Five records at most, and nothing else in the file changed.
  FUZZ_CHECK(Rest(fileAfter) == Rest(file), SHOWN, {"file after", fileAfter.value_or("<none>")});
  if (rank == 0) {
    FUZZ_CHECK(after == before, SHOWN);
  } else {
    // The rank names where the new record is; those above it stay, those below move down one
    // unless it filled an empty entry.
    FUZZ_CHECK(after[rank] == record, SHOWN);
    for (int r = 1; r < rank; ++r) {
      FUZZ_CHECK(after[r] == before[r], SHOWN);
    }
    for (int r = rank + 1; r <= kRanks; ++r) {
      const std::string& moved = before[rank].empty() ? before[r] : before[r - 1];
      FUZZ_CHECK(after[r] == model::IniValue(model::StoredValue(moved)), SHOWN);
    }
  }

  if (InRankOrder(before, mode)) {
    // The rank is the first that is empty or that the new record beats; it keeps the order.
    int expected = 0;
    for (int r = kRanks; r >= 1 && !record.empty(); --r) {
      if (before[r].empty() || Beats(ScoreOf(record), ScoreOf(before[r]), mode)) expected = r;
    }
    FUZZ_CHECK(rank == expected, SHOWN);
    FUZZ_CHECK(InRankOrder(after, mode), SHOWN);
  }
#undef SHOWN
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInput in(data, size);
  ScratchApp& app = ScratchApp::Get();
  const int mode = kModes[in.Choice(0, std::size(kModes))];
  std::optional<std::string> file;
  if (in.Choice(1, 2) == 0) file = in.Part(0);
  app.SetFile(file);

  const std::size_t registrations = std::min<std::size_t>(in.PartCount() / 2, kMaxRegistrations);
  for (std::size_t i = 0; i < registrations; ++i) {
    Register(in.Part(1 + 2 * i), in.Part(2 + 2 * i), mode);
  }
  return 0;
}
