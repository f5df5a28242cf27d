#pragma once
// One fuzz input, laid out so that a person can write one as a text file:
//
//   the first line     choices, one byte each, read modulo the number of choices
//   then               parts, each ended by a line "----" (the last by the input's end)
//
// In a part, the bytes 0x1F c n stand for the byte c repeated 2^(n % 8) times. An input whose
// first line starts with "long " (not a choice) may have lines of megabytes: there the count is
// 2^(n % 23), up to 4 MiB ("\x1F" "x" "\x14": a MiB of "x"). Such an input costs as much time as
// thousands of short ones, so the fuzzer makes them only out of the seeds that ask for it. All
// expansions of one input together stay under kMaxExpandedBytes; one past that expands to
// nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline constexpr char kRepeat = '\x1F';
inline constexpr std::string_view kLongLines = "long ";
inline constexpr int kShortScales = 8;
inline constexpr int kLongScales = 23;
inline constexpr std::size_t kMaxExpandedBytes = 8u << 20;

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size);

  // The choice at `index` of the first line, in 0 .. count - 1; 0 past the line's end.
  int Choice(std::size_t index, int count) const;
  std::size_t PartCount() const { return parts_.size(); }
  // The part at `index`, expanded; "" past the last.
  const std::string& Part(std::size_t index) const;

 private:
  std::string choices_;
  std::vector<std::string> parts_;
};

}  // namespace fuzz
