/*
 * Pins down how fractional values become 32-bit integers: exact ties go to the even neighbour,
 * results past the range stop at its ends, and NaN gives 0. Division rounds both operands by that
 * rule first and then drops the fraction toward zero, so -22 by 15 is -1.
 */
#include "runtime/twips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace runtime {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(TwipsTest, RoundHalfEven) {
  // Only an exact tie goes to even: the doubles next to 2.5 on either side give 2 and 3.
  const struct {
    double v;
    std::int32_t expected;
  } cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {0.5, 0},
      {-0.5, 0},
      {1.5, 2},
      {std::nextafter(2.5, 0.0), 2},
      {std::nextafter(2.5, 3.0), 3},
      {-2.6, -3},
      {0.49999999999999994, 0},  // adding 0.5 and flooring would give 1
      {4503599627370497.0, kMax},
      {2147483647.0, kMax},
      {2147483647.5, kMax},  // rounds to 2^31, one past the top
      {-2147483648.0, kMin},
      {-2147483648.5, kMin},
      {1e300, kMax},
      {-1e300, kMin},
      {std::numeric_limits<double>::infinity(), kMax},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.v), c.expected) << c.v;
  }
}

TEST(TwipsTest, IntDiv) {
  // kMin by -1 is 2^31, which a 32-bit result cannot hold, so it stops at kMax.
  const struct {
    double a, b;
    std::int32_t expected;
  } cases[] = {
      {540, 15, 36},    {22, 15, 1},   {7, 15, 0},    {-22, 15, -1},
      {22, -15, -1},    {-22, -15, 1}, {34.5, 12, 2},  // 34.5 rounds to 34
      {35.5, 12, 3},                                   // 35.5 rounds to 36
      {10, 0, 0},       {10, 0.4, 0},                  // divisor rounds to zero
      {10, 0.6, 10},    {10, 2.5, 5},                  // divisor rounds to 2
      {kMin, -1, kMax},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntDiv(c.a, c.b), c.expected) << c.a << " \\ " << c.b;
  }
}

}  // namespace
}  // namespace runtime
