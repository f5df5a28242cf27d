#pragma once
// Text as an editor saves it in "Unicode", UTF-16 or UTF-32 of either byte order, without a
// byte-order mark: the settings file's tests plant such files.
#include <cstdint>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string Wide(std::u32string_view text, int width, bool lowFirst) {
  std::string out;
  const auto unit = [&](std::uint32_t u) {
    for (int i = 0; i < width; ++i) {
      const int shift = 8 * (lowFirst ? i : width - 1 - i);
      out += static_cast<char>((u >> shift) & 0xFF);
    }
  };
  for (const char32_t c : text) {
    if (width == 2 && c > 0xFFFF) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

// A table a Japanese player's editor saved, mostly kana: long names, and a long comment of the
// player's. Its best score is 100. Fewer than a quarter of its pairs hold a NUL.
inline std::u32string KanaTable() {
  std::u32string comment = U";";
  for (int i = 0; i < 10; ++i)
    comment += U"ともだちとあそんだときのきろくです。またあそぼうね。";
  return U"[Data]\r\n"
         U"HISCORE1=100,やまだたろうやまだたろうやまだたろう,2026/01/02 03:04:05\r\n"
         U"HISCORE2=80,すずきはなこすずきはなこすずきはなこ,2026/01/02 03:04:06\r\n" +
         comment + U"\r\n";
}

}  // namespace testing_support
