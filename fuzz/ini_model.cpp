#include "fuzz/ini_model.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace fuzz::model {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::size_t kReadLimit = 510;

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && Blank(s[b])) {
    ++b;
  }
  while (e > b && Blank(s[e - 1])) {
    --e;
  }
  return s.substr(b, e - b);
}

// Up to the first byte that would end a line of the file.
std::string_view FirstLine(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n' || s[i] == '\0') return s.substr(0, i);
  }
  return s;
}

}  // namespace

// One line of the file: where its text starts and stops, where the next line starts, and what
// the reader makes of it.
struct Profile::Row {
  std::size_t start, stop, next;
  enum { Empty, Header, Pair, Text } what;
  std::string_view name, value;  // into the file
};

// The rows of a section: its header and one past its last row.
struct Profile::Span {
  std::size_t header, end;
};

Profile::Profile(std::string_view file) {
  std::size_t at = 0;
  while (at < file.size()) {
    Row row{at, at, at, Row::Empty, {}, {}};
    while (row.stop < file.size() && file[row.stop] != '\r' && file[row.stop] != '\n') {
      ++row.stop;
    }
    row.next = row.stop;
    if (row.next < file.size()) {
      ++row.next;
      if (file[row.stop] == '\r' && row.next < file.size() && file[row.next] == '\n') ++row.next;
    }
    at = row.next;

    std::string_view text = file.substr(row.start, row.stop - row.start);
    if (row.start == 0 && text.substr(0, kBom.size()) == kBom) text = text.substr(kBom.size());
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
      text = text.substr(0, nul);
    }
    text = TrimBlanks(text);
    if (text.empty()) {
      row.what = Row::Empty;
    } else if (text[0] == '[') {
      row.what = Row::Header;
      const std::size_t close = text.find(']');
      row.name =
          TrimBlanks(close == std::string_view::npos ? text.substr(1) : text.substr(1, close - 1));
    } else if (const std::size_t eq = text.find('='); eq != std::string_view::npos) {
      row.what = Row::Pair;
      row.name = TrimBlanks(text.substr(0, eq));
      row.value = TrimBlanks(text.substr(eq + 1));
    } else {
      row.what = Row::Text;
    }
    rows_.push_back(std::move(row));
  }
}

Profile::~Profile() = default;

// The first section of that name only.
std::optional<Profile::Span> Profile::SectionOf(std::string_view section) const {
  for (std::size_t h = 0; h < rows_.size(); ++h) {
    if (rows_[h].what == Row::Header && SameName(rows_[h].name, section)) {
      std::size_t end = h + 1;
      while (end < rows_.size() && rows_[end].what != Row::Header) {
        ++end;
      }
      return Span{h, end};
    }
  }
  return std::nullopt;
}

// The first entry of that key only.
std::optional<std::size_t> Profile::EntryOf(const Span& span, std::string_view key) const {
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    if (rows_[i].what == Row::Pair && SameName(rows_[i].name, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> Profile::Read(std::string_view section, std::string_view key) const {
  const std::optional<Span> span = SectionOf(section);
  if (!span) return std::nullopt;
  const std::optional<std::size_t> entry = EntryOf(*span, key);
  if (!entry) return std::nullopt;
  return std::string(rows_[*entry].value);
}

Profile::Entries Profile::All() const {
  Entries all;
  std::set<std::string> seen;            // section names
  const std::string* section = nullptr;  // the current section's, unless a later one of a name
  for (const Row& row : rows_) {
    if (row.what == Row::Header) {
      const auto [at, first] = seen.insert(Lower(row.name));
      section = first ? &*at : nullptr;
    } else if (row.what == Row::Pair && section != nullptr) {
      all.emplace(std::make_pair(*section, Lower(row.name)), std::string(row.value));
    }
  }
  return all;
}

std::string Lower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  }
  return lower;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string Write(std::string_view file, std::string_view section, std::string_view key,
                  std::string_view value, std::string_view newline) {
  section = FirstLine(section);
  key = FirstLine(key);
  value = FirstLine(value);
  const std::string entry = std::string(key) + "=" + std::string(value);
  const Profile profile(file);
  const std::optional<Profile::Span> span = profile.SectionOf(section);
  std::string out(file);

  if (!span) {
    const bool endsOpen =
        !file.empty() && file != kBom && file.back() != '\n' && file.back() != '\r';
    if (endsOpen) out += newline;
    out += "[" + std::string(section) + "]" + std::string(newline) + entry + std::string(newline);
    return out;
  }
  if (const std::optional<std::size_t> at = profile.EntryOf(*span, key)) {
    const Profile::Row& row = profile.rows_[*at];
    // The key keeps its spelling in the file; the rest of the line's text is replaced.
    out.replace(row.start, row.stop - row.start, std::string(row.name) + "=" + std::string(value));
    return out;
  }
  std::size_t last = span->header;
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    if (profile.rows_[i].what != Profile::Row::Empty) last = i;
  }
  const Profile::Row& row = profile.rows_[last];
  if (row.next == row.stop) {
    out += std::string(newline) + entry;  // the file's last line had no ending
  } else {
    out.insert(row.next, entry + std::string(newline));
  }
  return out;
}

std::string_view NewlineOf(std::string_view file) {
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\n') return "\n";
    if (file[i] == '\r') return i + 1 < file.size() && file[i + 1] == '\n' ? "\r\n" : "\r";
  }
  return kSystemNewline;
}

std::string IniValue(const std::optional<std::string>& found) {
  if (!found) return {};
  std::string_view v(*found);
  v = v.substr(0, kReadLimit);
  v = v.substr(0, v.find('\0'));
  while (!v.empty() && v.front() == ' ') {
    v.remove_prefix(1);
  }
  while (!v.empty() && v.back() == ' ') {
    v.remove_suffix(1);
  }
  return std::string(v);
}

std::string StoredValue(std::string_view written) {
  return std::string(TrimBlanks(FirstLine(written)));
}

namespace {

// The first 4096 bytes as code units of `width` bytes, the low byte first or last; a part unit
// at the end is left out.
std::vector<std::uint32_t> Units(std::string_view head, std::size_t width, bool lowFirst) {
  std::vector<std::uint32_t> units;
  for (std::size_t at = 0; at + width <= head.size(); at += width) {
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const std::size_t byte = lowFirst ? at + width - 1 - i : at + i;
      u = u << 8 | static_cast<unsigned char>(head[byte]);
    }
    units.push_back(u);
  }
  return units;
}

}  // namespace

bool LeftAlone(const std::optional<std::string>& file) {
  if (!file) return false;
  if (file->starts_with("\xFF\xFE") || file->starts_with("\xFE\xFF") ||
      file->starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
    return true;
  }
  const std::string_view head = std::string_view(*file).substr(0, 4096);
  const std::size_t pairs = head.size() / 2;
  const std::size_t nuls = static_cast<std::size_t>(std::count(head.begin(), head.end(), '\0'));
  for (const bool lowFirst : {true, false}) {
    // UTF-16 by its NULs: of the whole byte pairs, those with a NUL in the high byte are four at
    // least, a quarter of them at least, and more than four times those with one in the low byte.
    std::size_t high = 0, low = 0, kanaHigh = 0, kanaLow = 0;
    for (const std::uint32_t u : Units(head, 2, lowFirst)) {
      high += (u >> 8) == 0;
      low += (u & 0xFF) == 0;
      const auto kana = [](std::uint32_t b) { return b == 0 || b == 0x30 || b == 0xFF; };
      kanaHigh += kana(u >> 8);
      kanaLow += kana(u & 0xFF);
    }
    if (high >= 4 && 4 * high >= pairs && high > 4 * low) return true;
    // UTF-16 of kana: the high byte 0x30, 0xFF or 0 in nine pairs of ten at least, 16 at least,
    // the low byte in half of them at most.
    if (pairs >= 16 && 10 * kanaHigh >= 9 * pairs && 2 * kanaLow <= pairs) return true;
    for (const std::size_t width : {2u, 4u}) {
      // The INI's structure as wide units: a line break at least, two of "[]=," at least, four
      // in all at least, and at least one such unit for each 8 * width NUL bytes.
      std::size_t breaks = 0, marks = 0;
      for (const std::uint32_t u : Units(head, width, lowFirst)) {
        breaks += u == '\r' || u == '\n';
        marks += u == '[' || u == ']' || u == '=' || u == ',';
      }
      if (breaks >= 1 && marks >= 2 && breaks + marks >= 4 &&
          (breaks + marks) * width * 8 >= nuls) {
        return true;
      }
    }
    // UTF-32: two units at least, every one a character.
    const std::vector<std::uint32_t> units = Units(head, 4, lowFirst);
    if (units.size() >= 2 && std::all_of(units.begin(), units.end(), [](std::uint32_t u) {
          return u != 0 && u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
        })) {
      return true;
    }
  }
  return false;
}

}  // namespace fuzz::model
