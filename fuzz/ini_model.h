#pragma once
// What the settings file must hold and give back, written out from the rules of the INI text
// (see score/profile_text.h and score/settings.h) independently of the code under test, so that
// the fuzzers can compare the two byte for byte.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz::model {

// ASCII case-insensitive comparison, as section and key names are compared.
bool SameName(std::string_view a, std::string_view b);
std::string Lower(std::string_view name);

// A file as the profile reader sees it, split into lines once for any number of reads.
class Profile {
 public:
  explicit Profile(std::string_view file);
  ~Profile();
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  // The value of key in section; nullopt when either is missing.
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;

  // Every entry a read can find, by section and key in lower case: those of the first section
  // of each name, the first of each key in it.
  using Entries = std::map<std::pair<std::string, std::string>, std::string>;
  Entries All() const;

 private:
  friend std::string Write(std::string_view, std::string_view, std::string_view, std::string_view,
                           std::string_view);
  struct Row;
  struct Span;
  std::optional<Span> SectionOf(std::string_view section) const;
  std::optional<std::size_t> EntryOf(const Span& span, std::string_view key) const;
  std::vector<Row> rows_;
};

// The whole file after key in section is set to value, new lines ending in `newline`.
std::string Write(std::string_view file, std::string_view section, std::string_view key,
                  std::string_view value, std::string_view newline);

// The line ending the settings file adds lines with: that of the file's first line, the
// system's for a file without one.
std::string_view NewlineOf(std::string_view file);
inline constexpr std::string_view kSystemNewline = "\n";

// What ReadIni returns for an entry whose value the profile reader gives as `found`.
std::string IniValue(const std::optional<std::string>& found);

// What the profile reader gives back for a value after it was written.
std::string StoredValue(std::string_view written);

// A file the settings file access neither reads nor rewrites: UTF-16 or UTF-32 text, known by
// its byte-order mark or, without one, by its NULs, by the INI's structure in wide units, by
// kana's pairs or by UTF-32's units. It reads as empty and every write to it is refused.
bool LeftAlone(const std::optional<std::string>& file);

}  // namespace fuzz::model
