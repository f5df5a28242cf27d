#pragma once
// Comparing what a window shows with what it should, pixel by pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "desktop/picture.h"

namespace testing_support {

using Pixel = std::optional<desktop::Argb>;  // nullopt: outside the window's outline
using PixelAt = std::function<Pixel(int x, int y)>;

inline std::string Describe(const Pixel& p) {
  if (!p) return "none";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(*p));
  return buf;
}

// Every pixel of a width x height grid against an expectation; names the first few differences.
inline ::testing::AssertionResult SamePixels(int width, int height, const PixelAt& actual,
                                             const PixelAt& expected) {
  int differing = 0;
  std::string examples;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Pixel got = actual(x, y);
      const Pixel want = expected(x, y);
      if (got == want) continue;
      if (differing++ < 4) {
        examples += " (" + std::to_string(x) + "," + std::to_string(y) + "): " + Describe(got) +
                    " instead of " + Describe(want) + ";";
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ:" << examples;
}

}  // namespace testing_support
