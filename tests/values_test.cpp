/*
 * Checks the conversions between text and values: lenient reading of a leading number, zero
 * padding, the date layout and cutting at separators. One comma-separated line serves two of them:
 * Val stops at its first comma and gives 100, while Split keeps the empty middle field.
 */
#include "runtime/values.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace runtime {
namespace {

struct ValCase {
  std::string text;
  double expected;
};

TEST(Val, ReadsTheNumberAtTheStart) {
  // Blanks are skipped even between digits, so "1 2 3" is 123. The literal with the NUL is in two
  // parts because "\02" would be read as a single octal escape; its explicit length of 3 keeps the
  // NUL, where reading stops.
  const std::vector<ValCase> cases = {
      {"+.5D3", 500},
      {"  7  ", 7},
      {"1 2 3", 123},
      {"\t\n4\n2", 42},
      {"- 5", -5},
      {"12abc", 12},
      {"3.14.15", 3.14},
      {"5.", 5},
      {"2E+2", 200},
      {"2d-1", 0.2},
      {"1e", 1},  // an exponent letter without digits ends the number
      {"1e+x", 1},
      {"100,,2024/05/06 07:08:09", 100},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {".", 0},
      {"&H10", 0},  // no hexadecimal here
      {"\r5", 0},   // only blanks, tabs and line feeds are skipped
      {std::string("4\0"
                   "2",
                   3),
       4},
      {"1e-400", 0},
  };
  for (const ValCase& c : cases) {
    EXPECT_DOUBLE_EQ(Val(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(Val, NegativeZeroEqualsZero) {
  const double v = Val("-0");
  EXPECT_EQ(v, 0.0);
  // The comparison above holds for both zeros; only the sign bit tells them apart.
  EXPECT_TRUE(std::signbit(v));
}

TEST(Val, OutOfRangeGivesInfinity) {
  for (const std::string& text :
       {std::string("1e309"), std::string(400, '9'), std::string("1e99999999999999999999")}) {
    const double v = Val(text);
    EXPECT_TRUE(std::isinf(v) && v > 0) << text.substr(0, 20);
  }
  EXPECT_TRUE(std::isinf(Val("-1e309")) && Val("-1e309") < 0);
  // The digits alone are 1e-401, too small for a double, so the exponent must be applied before
  // the value is narrowed: 1e-401 times 1e400 is 0.1.
  EXPECT_DOUBLE_EQ(Val("0." + std::string(400, '0') + "1e400"), 0.1);
}

TEST(Format000, PadsToThreeDigits) {
  // The minus sign does not count toward the three digits.
  const std::vector<std::pair<long, std::string>> cases = {
      {0, "000"}, {7, "007"}, {25, "025"}, {100, "100"}, {1234, "1234"}, {-7, "-007"},
  };
  for (const auto& [n, expected] : cases) {
    EXPECT_EQ(Format000(n), expected) << n;
  }
  // LONG_MIN has no positive counterpart in a long, so negating it to pad the digits would
  // overflow.
  EXPECT_EQ(Format000(LONG_MIN), std::to_string(LONG_MIN));
}

TEST(FormatDateTime, YearMonthDayAndTwentyFourHourClock) {
  EXPECT_EQ(FormatDateTime({2024, 5, 6, 7, 8, 9}), "2024/05/06 07:08:09");
  EXPECT_EQ(FormatDateTime({1999, 12, 31, 23, 59, 0}), "1999/12/31 23:59:00");
}

TEST(Split, CutsAtEverySeparator) {
  using Fields = std::vector<std::string>;
  // Matches are taken from the left without overlap: of the three dashes in "a--b---c" two
  // separate and the third stays in "-c".
  const std::vector<std::tuple<std::string, std::string, Fields>> cases = {
      {"", ",", {}},  // as in the runtime: no fields at all
      {"a", ",", {"a"}},
      {",", ",", {"", ""}},
      {"100,,2024/05/06 07:08:09", ",", {"100", "", "2024/05/06 07:08:09"}},
      {"a,b,", ",", {"a", "b", ""}},
      {"a--b---c", "--", {"a", "b", "-c"}},
      {"abc", "", {"abc"}},
  };
  for (const auto& [text, sep, fields] : cases) {
    EXPECT_EQ(Split(text, sep), fields) << '"' << text << "\" at \"" << sep << '"';
  }
}

TEST(DecimalText, PlainDigits) {
  EXPECT_EQ(DecimalText(0), "0");
  EXPECT_EQ(DecimalText(5), "5");
  EXPECT_EQ(DecimalText(-12), "-12");
}

}  // namespace
}  // namespace runtime
