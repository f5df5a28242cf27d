#include "score/profile_text.h"

#include <vector>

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
  std::string_view text;  // what the parser sees: BOM and leading blanks gone, cut at a NUL

  enum Kind { Blank, Section, Entry, Other } kind = Blank;
  std::string_view name;   // the section's name, or the entry's key
  std::string_view value;  // the entry's value
};

std::vector<Line> Parse(std::string_view file) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < file.size()) {
    Line line;
    line.begin = pos;
    line.end = file.find_first_of("\r\n", pos);
    if (line.end == std::string_view::npos) {
      line.end = file.size();
      line.next = file.size();
    } else if (file[line.end] == '\r' && line.end + 1 < file.size() && file[line.end + 1] == '\n') {
      line.next = line.end + 2;
    } else {
      line.next = line.end + 1;
    }
    pos = line.next;

    std::string_view text = file.substr(line.begin, line.end - line.begin);
    if (line.begin == 0 && text.starts_with(kBom)) {
      text.remove_prefix(kBom.size());
    }
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && IsBlank(text.front())) {
      text.remove_prefix(1);
    }
    line.text = text;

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
    lines.push_back(line);
  }
  return lines;
}

// Index of the header of the first section of that name, or lines.size().
std::size_t FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == Line::Section && SameName(lines[i].name, section)) {
      return i;
    }
  }
  return lines.size();
}

// One past the last line of the section whose header is at `header`.
std::size_t SectionEnd(const std::vector<Line>& lines, std::size_t header) {
  std::size_t i = header + 1;
  while (i < lines.size() && lines[i].kind != Line::Section) {
    ++i;
  }
  return i;
}

// Index of the first entry of that key in the section, or `end`.
std::size_t FindKey(const std::vector<Line>& lines, std::size_t header, std::size_t end,
                    std::string_view key) {
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines[i].kind == Line::Entry && SameName(lines[i].name, key)) {
      return i;
    }
  }
  return end;
}

}  // namespace

std::optional<std::string> ProfileRead(std::string_view file, std::string_view section,
                                       std::string_view key) {
  const std::vector<Line> lines = Parse(file);
  const std::size_t header = FindSection(lines, section);
  if (header == lines.size()) {
    return std::nullopt;
  }
  const std::size_t end = SectionEnd(lines, header);
  const std::size_t at = FindKey(lines, header, end, key);
  if (at == end) {
    return std::nullopt;
  }
  return std::string(lines[at].value);
}

std::string ProfileWrite(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view value, std::string_view newline) {
  section = OneLine(section);
  key = OneLine(key);
  value = OneLine(value);
  const std::vector<Line> lines = Parse(file);
  std::string out;
  out.reserve(file.size() + section.size() + key.size() + value.size() + 16);

  const std::size_t header = FindSection(lines, section);
  if (header == lines.size()) {
    out.append(file);
    const bool onlyBom = file == kBom;
    if (!file.empty() && !onlyBom && file.back() != '\n' && file.back() != '\r') {
      out.append(newline);
    }
    out.append("[").append(section).append("]").append(newline);
    out.append(key).append("=").append(value).append(newline);
    return out;
  }

  const std::size_t end = SectionEnd(lines, header);
  const std::size_t at = FindKey(lines, header, end, key);
  if (at != end) {
    const Line& line = lines[at];
    out.append(file.substr(0, line.begin));
    out.append(line.name).append("=").append(value);
    out.append(file.substr(line.end));
    return out;
  }

  std::size_t last = header;
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines[i].kind != Line::Blank) {
      last = i;
    }
  }
  const Line& after = lines[last];
  if (after.next == after.end) {
    // The last line of the file, without a line ending: the new entry goes on a line of its own.
    out.append(file);
    out.append(newline).append(key).append("=").append(value);
    return out;
  }
  out.append(file.substr(0, after.next));
  out.append(key).append("=").append(value).append(newline);
  out.append(file.substr(after.next));
  return out;
}

}  // namespace score
