#include "score/profile_text.h"

#include <algorithm>
#include <cstdint>

namespace score {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && IsBlank(s.back())) {
    s.remove_suffix(1);
  }
  return s;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) {
      return false;
    }
  }
  return true;
}

// A text that goes into the file stops at its first line break: a CR or LF would start a line of
// its own (a forged entry or section), and a NUL would end the line for every later read.
std::string_view OneLine(std::string_view s) {
  return s.substr(0, s.find_first_of("\r\n\0"sv));
}

struct Line {
  std::size_t begin = 0;  // first byte of the line
  std::size_t end = 0;    // one past its text, before the line ending
  std::size_t next = 0;   // one past its line ending

  enum Kind { Blank, Section, Entry, Other } kind = Blank;
  std::string_view name;   // the section's name, or the entry's key
  std::string_view value;  // the entry's value
};

// The lines of a file one at a time, none kept: a file of millions of short lines costs no more
// memory than one line, and each line break is found by a memchr-speed search, not a byte loop.
class LineReader {
 public:
  explicit LineReader(std::string_view file)
      : file_(file), cr_(file.find('\r')), lf_(file.find('\n')) {}

  // The next line; false past the last.
  bool Next(Line& line) {
    if (pos_ >= file_.size()) {
      return false;
    }
    line = Line{};
    line.begin = pos_;
    line.end = std::min({Upcoming(cr_, '\r'), Upcoming(lf_, '\n'), file_.size()});
    if (line.end == file_.size()) {
      line.next = file_.size();
    } else if (file_[line.end] == '\r' && line.end + 1 < file_.size() &&
               file_[line.end + 1] == '\n') {
      line.next = line.end + 2;
    } else {
      line.next = line.end + 1;
    }
    pos_ = line.next;
    Classify(line);
    return true;
  }

 private:
  // The first `c` at or after the current line's start, searched again only once passed.
  std::size_t Upcoming(std::size_t& at, char c) {
    if (at != std::string_view::npos && at < pos_) {
      at = file_.find(c, pos_);
    }
    return at;
  }

  void Classify(Line& line) const {
    std::string_view text = file_.substr(line.begin, line.end - line.begin);
    if (line.begin == 0 && text.starts_with(kBom)) {
      text.remove_prefix(kBom.size());
    }
    text = text.substr(0, text.find('\0'));
    // What the parser sees: BOM and leading blanks gone, cut at a NUL.
    while (!text.empty() && IsBlank(text.front())) {
      text.remove_prefix(1);
    }

    if (Trim(text).empty()) {
      line.kind = Line::Blank;
    } else if (text.front() == '[') {
      // A header without its ']' names the rest of the line.
      line.kind = Line::Section;
      const std::string_view inside = text.substr(1);
      line.name = Trim(inside.substr(0, inside.find(']')));
    } else if (const std::size_t eq = text.find('='); eq != std::string_view::npos) {
      line.kind = Line::Entry;
      line.name = Trim(text.substr(0, eq));
      line.value = Trim(text.substr(eq + 1));
    } else {
      line.kind = Line::Other;
    }
  }

  std::string_view file_;
  std::size_t pos_ = 0;
  std::size_t cr_;  // the next CR and LF found so far, npos when there are no more
  std::size_t lf_;
};

}  // namespace

namespace {

// How much of a file the wide-text checks look at: a table is a few hundred bytes, and a wide
// file shows its kind within its first lines.
constexpr std::size_t kLooked = 4096;

unsigned char Byte(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// UTF-16 by its NULs: an INI is mostly ASCII, which UTF-16 writes with a NUL in one byte of each
// pair, always the same one. A text of this program holds none (a NUL ends the line it stands
// in), a stray NUL or two in a text file is not enough, and a damaged file of NULs throughout
// has them in both bytes alike.
bool Utf16ByNuls(std::string_view head) {
  constexpr std::size_t kFewestNuls = 4;
  const std::size_t pairs = head.size() / 2;
  std::size_t nuls[2] = {0, 0};
  for (std::size_t i = 0; i < pairs * 2; ++i) {
    if (head[i] == '\0') ++nuls[i % 2];
  }
  for (int at = 0; at < 2; ++at) {
    const std::size_t here = nuls[at], there = nuls[1 - at];
    if (here >= kFewestNuls && here * 4 >= pairs && here > there * 4) return true;
  }
  return false;
}

// UTF-16 or UTF-32 by the INI's own structure, whatever its letters: kana and kanji hold no NUL,
// but the brackets, "=", "," and line breaks between them are 16- or 32-bit units of an ASCII
// character, `width` bytes of which all but the character's are NUL. An 8-bit table holds such a
// unit only where a stray NUL happens to stand right beside one of those characters, so it takes
// several, of both kinds, and (for a file of NULs and text by turns) enough of them for its NULs.
bool WideByStructure(std::string_view head, std::size_t width) {
  std::size_t nuls = 0;
  for (const char c : head)
    nuls += c == '\0';
  for (const bool lowFirst : {true, false}) {
    std::size_t breaks = 0, marks = 0;
    for (std::size_t at = 0; at + width <= head.size(); at += width) {
      const std::size_t charAt = lowFirst ? at : at + width - 1;
      bool ascii = true;
      for (std::size_t i = at; i < at + width && ascii; ++i)
        ascii = i == charAt || head[i] == '\0';
      if (!ascii) continue;
      const char c = head[charAt];
      if (c == '\r' || c == '\n') ++breaks;
      if (c == '[' || c == ']' || c == '=' || c == ',') ++marks;
    }
    const std::size_t units = breaks + marks;
    if (breaks >= 1 && marks >= 2 && units >= 4 && units * width * 8 >= nuls) return true;
  }
  return false;
}

// UTF-16 of kana (or full-width forms) by the shape of its pairs: the byte of each pair that
// holds the high half is 0x30 (or 0xFF, or 0x00 for ASCII) nearly throughout, while the other
// byte varies. No 8-bit text has that: Shift-JIS lead bytes and UTF-8's bytes of kana are never
// these, and ASCII would have to be the digit 0 at every other byte.
bool Utf16ByKanaPairs(std::string_view head) {
  constexpr std::size_t kFewestPairs = 16;
  const std::size_t pairs = head.size() / 2;
  if (pairs < kFewestPairs) return false;
  std::size_t high[2] = {0, 0};
  for (std::size_t i = 0; i < pairs * 2; ++i) {
    const unsigned char b = Byte(head, i);
    high[i % 2] += b == 0x30 || b == 0xFF || b == 0x00;
  }
  for (int at = 0; at < 2; ++at) {
    if (high[at] * 10 >= pairs * 9 && high[1 - at] * 2 <= pairs) return true;
  }
  return false;
}

// UTF-32 by its units: each one a character (at most 0x10FFFF, no surrogate, no NUL), which an
// 8-bit text would only be with NULs at every fourth byte at least.
bool Utf32ByUnits(std::string_view head) {
  constexpr std::size_t kFewestUnits = 2;
  const std::size_t units = head.size() / 4;
  if (units < kFewestUnits) return false;
  for (const bool lowFirst : {true, false}) {
    bool all = true;
    for (std::size_t u = 0; u < units && all; ++u) {
      std::uint32_t value = 0;
      for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = 4 * u + (lowFirst ? 3 - i : i);
        value = value << 8 | Byte(head, at);
      }
      all = value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    }
    if (all) return true;
  }
  return false;
}

}  // namespace

bool IsWideText(std::string_view file) {
  // Byte-order marks of UTF-16 of either order (UTF-32 little-endian starts with the same), and
  // of UTF-32 big-endian.
  if (file.starts_with("\xFF\xFE") || file.starts_with("\xFE\xFF") ||
      file.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
    return true;
  }
  const std::string_view head = file.substr(0, kLooked);
  return Utf16ByNuls(head) || WideByStructure(head, 2) || WideByStructure(head, 4) ||
         Utf16ByKanaPairs(head) || Utf32ByUnits(head);
}

std::optional<std::string> ProfileRead(std::string_view file, std::string_view section,
                                       std::string_view key) {
  LineReader lines(file);
  Line line;
  bool inSection = false;
  while (lines.Next(line)) {
    if (line.kind == Line::Section) {
      if (inSection) {
        return std::nullopt;  // only the first section of the name is searched
      }
      inSection = SameName(line.name, section);
    } else if (inSection && line.kind == Line::Entry && SameName(line.name, key)) {
      return std::string(line.value);
    }
  }
  return std::nullopt;
}

std::string ProfileWrite(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view value, std::string_view newline) {
  section = OneLine(section);
  key = OneLine(key);
  value = OneLine(value);
  std::string out;
  out.reserve(file.size() + section.size() + key.size() + value.size() + 16);

  // The first section of the name: its key's line, or else its last non-blank line.
  LineReader lines(file);
  Line line;
  std::optional<Line> last;
  while (lines.Next(line)) {
    if (!last) {
      if (line.kind == Line::Section && SameName(line.name, section)) {
        last = line;
      }
      continue;
    }
    if (line.kind == Line::Section) {
      break;
    }
    if (line.kind == Line::Entry && SameName(line.name, key)) {
      out.append(file.substr(0, line.begin));
      out.append(line.name).append("=").append(value);
      out.append(file.substr(line.end));
      return out;
    }
    if (line.kind != Line::Blank) {
      last = line;
    }
  }

  if (!last) {
    out.append(file);
    const bool onlyBom = file == kBom;
    if (!file.empty() && !onlyBom && file.back() != '\n' && file.back() != '\r') {
      out.append(newline);
    }
    out.append("[").append(section).append("]").append(newline);
    out.append(key).append("=").append(value).append(newline);
    return out;
  }
  if (last->next == last->end) {
    // The last line of the file, without a line ending: the new entry goes on a line of its own.
    out.append(file);
    out.append(newline).append(key).append("=").append(value);
    return out;
  }
  out.append(file.substr(0, last->next));
  out.append(key).append("=").append(value).append(newline);
  out.append(file.substr(last->next));
  return out;
}

}  // namespace score
