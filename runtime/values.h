#pragma once
// Value services of the form runtime: reading a number from text, the "000" and date patterns,
// cutting a text at a separator.
#include <string>
#include <string_view>
#include <vector>

#include "desktop/platform.h"

namespace runtime {

// What the runtime takes from the desktop layer below it.
using desktop::LocalTime;

// The number at the start of a text, the way the runtime's Val reads it: blanks, tabs and line
// feeds are skipped wherever they stand ("1 2 3" is 123); then an optional sign, digits with at
// most one '.', and an optional exponent (E, e, D or d, optional sign, digits). Reading stops at
// the first other character. No digits at the start gives 0. The decimal point is always '.',
// whatever the locale. Hexadecimal and octal forms ("&H10") are not numbers here and give 0.
// A value beyond the range of a double gives +/-infinity (the runtime would raise an overflow
// error, which nothing here could catch); one too small for it gives 0.
double Val(std::string_view text);

// Format(n, "000"): at least three digits, zeros in front; a negative number gets a '-' before
// its digits ("-007").
std::string Format000(long n);

// Format(t, "yyyy/mm/dd hh:mm:ss"): 24-hour clock, every field with leading zeros.
std::string FormatDateTime(const LocalTime& t);

// Split(text, sep): cut at every occurrence of sep, left to right, no limit. As in the runtime,
// an empty text gives no fields at all, and an empty separator gives the whole text as the one
// field.
std::vector<std::string> Split(std::string_view text, std::string_view sep);

// A whole number in decimal: '-' for negatives, no sign, space or leading zeros otherwise.
std::string DecimalText(long n);

}  // namespace runtime
