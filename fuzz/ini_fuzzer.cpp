// Fuzzes the INI reader and writer, as pure functions over a file's bytes and through the
// settings file itself, against the model of the format.
//
// Input (see fuzz_input.h): choices "F s k s k ...": F bit 0 starts without a file, F % 6 / 2
// picks the line ending handed to the pure writer; then a section and a key for each write.
// Parts: the file, then the value of each write, in turn.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "fuzz/ini_model.h"
#include "fuzz/scratch_app.h"
#include "score/profile_text.h"
#include "score/settings.h"
#include "tests/score_support.h"

namespace {

using namespace fuzz;

// The names the program uses, with variants that must read as the same or as another.
constexpr std::string_view kSections[] = {"Data", "DATA", "data", "Other"};
constexpr std::string_view kKeys[] = {"HISCORE1", "HISCORE2", "HISCORE3", "HISCORE4",
                                      "HISCORE5", "hiscore1", "HiScore5", "HISCORE"};
constexpr std::string_view kNewlines[] = {"\n", "\r\n", "\r"};
constexpr int kMaxWrites = 4;

std::string_view Show(const std::optional<std::string>& v) {
  return v ? std::string_view(*v) : std::string_view("<none>");
}

// Past this size a file is read for a few names only: each read parses the whole file.
constexpr std::size_t kReadAllNamesUpTo = 64 * 1024;

// The names of the file read as the model has them.
void CheckReads(const std::string& file) {
  const model::Profile profile(file);
  const bool all = file.size() <= kReadAllNamesUpTo;
  for (std::size_t s = 0; s < std::size(kSections); ++s) {
    for (std::size_t k = 0; k < std::size(kKeys); ++k) {
      if (!all && s != k % std::size(kSections)) continue;
      const std::optional<std::string> got = score::ProfileRead(file, kSections[s], kKeys[k]);
      const std::optional<std::string> want = profile.Read(kSections[s], kKeys[k]);
      FUZZ_CHECK(got == want, {"file", file}, {"section", kSections[s]}, {"key", kKeys[k]},
                 {"read", Show(got)}, {"model", Show(want)});
    }
  }
}

// The pure writer: the whole file as the model has it, the value read back as written, and
// every other entry of the file reading as before.
void CheckProfileWrite(const std::string& file, std::string_view section, std::string_view key,
                       const std::string& value, std::string_view newline) {
  const std::string out = score::ProfileWrite(file, section, key, value, newline);
  const std::string want = model::Write(file, section, key, value, newline);
  FUZZ_CHECK(out == want, {"file", file}, {"section", section}, {"key", key}, {"value", value},
             {"written", out}, {"model", want});
  const std::optional<std::string> back = score::ProfileRead(out, section, key);
  FUZZ_CHECK(back == model::StoredValue(value), {"file", out}, {"value", value},
             {"read", Show(back)});
  model::Profile::Entries before = model::Profile(file).All();
  before[{model::Lower(section), model::Lower(key)}] = model::StoredValue(value);
  const model::Profile::Entries after = model::Profile(out).All();
  FUZZ_CHECK(after == before, {"file", file}, {"section", section}, {"key", key}, {"value", value},
             {"written", out});
}

void CheckIniValue(std::string_view section, std::string_view key, const std::string& want,
                   const std::optional<std::string>& file) {
  const std::string got = score::ReadIni(section, key);
  FUZZ_CHECK(got == want, {"file", Show(file)}, {"section", section}, {"key", key},
             {"ReadIni", got}, {"model", want});
  FUZZ_CHECK(got.size() <= 510 && got.find('\0') == std::string::npos &&
                 (got.empty() || (got.front() != ' ' && got.back() != ' ')),
             {"ReadIni", got});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInput in(data, size);
  ScratchApp& app = ScratchApp::Get();

  std::optional<std::string> file;
  if (in.Choice(0, 2) == 0) file = in.Part(0);
  app.SetFile(file);
  const std::string_view newline = kNewlines[in.Choice(0, 6) / 2];
  if (file) CheckReads(*file);
  if (model::LeftAlone(file)) {
    // Neither read nor written: every read is empty, every write refused.
    CheckIniValue("Data", "HISCORE1", "", file);
    const bool written = score::WriteIni("Data", "HISCORE1", in.PartCount() > 1 ? in.Part(1) : "");
    FUZZ_CHECK(!written && app.File() == file, {"file", Show(file)}, {"now", Show(app.File())});
    return 0;
  }
  CheckIniValue("Data", "HISCORE1",
                model::IniValue(model::Profile(file.value_or("")).Read("Data", "HISCORE1")), file);

  const std::size_t writes = std::min<std::size_t>(in.PartCount() - 1, kMaxWrites);
  for (std::size_t i = 0; i < writes; ++i) {
    const std::string_view section = kSections[in.Choice(1 + 2 * i, std::size(kSections))];
    const std::string_view key = kKeys[in.Choice(2 + 2 * i, std::size(kKeys))];
    const std::string& value = in.Part(1 + i);
    if (file) CheckProfileWrite(*file, section, key, value, newline);

    // Through the file: the bytes the model has for the file's own line ending, the value as
    // ReadIni gives it, and another entry of the table as it was.
    const std::string_view otherKey = model::SameName(key, "HISCORE1") ? "HISCORE2" : "HISCORE1";
    const std::string other = score::ReadIni("Data", otherKey);
    const bool written = score::WriteIni(section, key, value);
    const std::optional<std::string> now = app.File();
    const std::string want = model::Write(file.value_or(""), section, key, value,
                                          file ? model::NewlineOf(*file) : model::kSystemNewline);
    if (model::LeftAlone(want)) {
      // A write that would leave a file never read again (the file's NULs beside the new line's
      // brackets, wide units of them) is refused, the file as it was.
      FUZZ_CHECK(!written && now == file, {"file", Show(file)}, {"now", Show(now)},
                 {"model", want});
      continue;
    }
    FUZZ_CHECK(written, {"file", Show(file)}, {"section", section}, {"key", key}, {"value", value});
    FUZZ_CHECK(now == want, {"file", Show(file)}, {"section", section}, {"key", key},
               {"value", value}, {"now", Show(now)}, {"model", want});
    CheckIniValue(section, key, model::IniValue(model::StoredValue(value)), now);
    CheckIniValue("Data", otherKey, other, now);
    if (now) CheckReads(*now);
    file = now;
  }
  return 0;
}
