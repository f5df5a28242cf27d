#pragma once
// Twips and pixels: the form runtime's integer arithmetic.
#include <cstdint>

namespace runtime {

// A real number to a whole number, halves to even (the runtime's conversion to an integer).
std::int32_t RoundHalfEven(double v);

// a \ b: both operands rounded halves to even, then the quotient truncated toward zero.
// A divisor that rounds to zero gives 0 rather than a trap.
std::int32_t IntDiv(double a, double b);

// A twips coordinate or length to pixels on an axis with the given twips per pixel.
inline std::int32_t TwipsToPixels(double twips, double twipsPerPixel) {
  return IntDiv(twips, twipsPerPixel);
}

}  // namespace runtime
