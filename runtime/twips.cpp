#include "runtime/twips.h"

#include <cmath>
#include <limits>

namespace runtime {

std::int32_t RoundHalfEven(double v) {
  if (std::isnan(v)) {
    return 0;
  }
  // Worked out by hand rather than with the current rounding mode, and every step is exact in
  // double (a double minus its floor is representable), so x87 excess precision cannot matter.
  const double low = std::floor(v);
  const double frac = v - low;
  double rounded = low;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(low, 2.0) != 0.0)) {
    rounded = low + 1.0;
  }
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  if (rounded <= kMin) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (rounded >= kMax) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(rounded);
}

std::int32_t IntDiv(double a, double b) {
  const std::int64_t dividend = RoundHalfEven(a);
  const std::int64_t divisor = RoundHalfEven(b);
  if (divisor == 0) {
    return 0;
  }
  // In 64 bits, so the one overflowing case (INT32_MIN / -1) is clamped instead of trapping.
  const std::int64_t q = dividend / divisor;
  return q > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                      : static_cast<std::int32_t>(q);
}

}  // namespace runtime
