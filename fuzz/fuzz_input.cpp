/*
 * Splits raw bytes into a line of choices and a list of parts on construction; the lookups
 * afterwards change nothing. The first line settles the scale before a part is expanded, and one
 * budget runs through all the expansions.
 */
#include "fuzz/fuzz_input.h"

namespace fuzz {

namespace {

constexpr std::string_view kPartEnd = "\n----\n";
constexpr std::string_view kEmptyPart = "----\n";

std::string Expand(std::string_view raw, int scales, std::size_t& budget) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A marker without two bytes after it stays an ordinary character.
    if (raw[i] != kRepeat || i + 2 >= raw.size()) {
      out += raw[i];
      continue;
    }
    // The cast keeps the remainder from being negative. Byte 10 gives 4 copies on the short scale
    // and 1024 on the long one.
    const std::size_t count = std::size_t{1} << (static_cast<unsigned char>(raw[i + 2]) % scales);
    if (count <= budget) {
      out.append(count, raw[i + 1]);
      budget -= count;
    }
    i += 2;
  }
  return out;
}

}  // namespace

FuzzInput::FuzzInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::size_t eol = rest.find('\n');
  choices_ = rest.substr(0, eol);
  rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);

  const bool longLines = choices_.starts_with(kLongLines);
  if (longLines) choices_.erase(0, kLongLines.size());
  const int scales = longLines ? kLongScales : kShortScales;
  std::size_t budget = kMaxExpandedBytes;
  // The input's last line "----" ends the last part; it does not start another.
  while (!rest.empty() || parts_.empty()) {
    // An empty part has no newline of its own before the mark, so kPartEnd would miss it:
    // "a\n----\n----\n" yields "a" and "".
    if (rest.starts_with(kEmptyPart)) {
      parts_.emplace_back();
      rest.remove_prefix(kEmptyPart.size());
      continue;
    }
    const std::size_t end = rest.find(kPartEnd);
    if (end == std::string_view::npos) {
      parts_.push_back(Expand(rest, scales, budget));
      break;
    }
    parts_.push_back(Expand(rest.substr(0, end), scales, budget));
    rest.remove_prefix(end + kPartEnd.size());
  }
}

int FuzzInput::Choice(std::size_t index, int count) const {
  if (index >= choices_.size() || count <= 0) {
    return 0;
  }
  return static_cast<unsigned char>(choices_[index]) % count;
}

const std::string& FuzzInput::Part(std::size_t index) const {
  static const std::string kNone;
  return index < parts_.size() ? parts_[index] : kNone;
}

}  // namespace fuzz
