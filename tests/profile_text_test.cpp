#include "score/profile_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/wide_text.h"

namespace score {
namespace {

using std::string_literals::operator""s;

struct ReadCase {
  const char* what;
  std::string file;
  std::string section;
  std::string key;
  std::optional<std::string> expected;
};

TEST(ProfileRead, Table) {
  const std::string dupes = "[Data]\nA=1\n[Other]\nB=2\n[DATA]\nB=3\nA=9\n";
  // The largest settings file that is read (16 MiB), all line breaks but for its last line: a
  // reader that kept a record of every line ran out of memory on it in a 32-bit process.
  const std::string breaks((16u << 20) - 32, '\n');
  const std::vector<ReadCase> cases = {
      {"plain", "[Data]\nHISCORE1=100,,2024/05/06 07:08:09\n", "Data", "HISCORE1",
       "100,,2024/05/06 07:08:09"},
      {"names ignore case", "[dAtA]\nhiscore1=5\n", "DATA", "HiScore1", "5"},
      {"first key wins", "[Data]\nK=1\nk=2\n", "Data", "K", "1"},
      {"only the first section is searched", dupes, "Data", "B", std::nullopt},
      {"first section's key", dupes, "data", "A", "1"},
      {"value and key trimmed", "[Data]\n  K \t=  a b \t\n", "Data", "K", "a b"},
      {"an '=' in the value", "[Data]\nK=a=b\n", "Data", "K", "a=b"},
      {"empty value", "[Data]\nK=\n", "Data", "K", ""},
      {"blank value", "[Data]\nK= \t \n", "Data", "K", ""},
      {"empty file", "", "Data", "K", std::nullopt},
      {"missing section", "[Other]\nK=1\n", "Data", "K", std::nullopt},
      {"missing key", "[Data]\nL=1\n", "Data", "K", std::nullopt},
      {"key of the next section", "[Data]\n[Other]\nK=1\n", "Data", "K", std::nullopt},
      {"indented lines", "  [ Data ]\n\tK=1\n", "Data", "K", "1"},
      {"header without ']'", "[Data\nK=1\n", "Data", "K", "1"},
      {"a line without '=' is no key", "[Data]\nK\nK=2\n", "Data", "K", "2"},
      {"only a line without '='", "[Data]\nK\n", "Data", "K", std::nullopt},
      {"keys before any section", "K=0\n[Data]\nK=1\n", "Data", "K", "1"},
      {"keys before any section only", "K=0\n[Data]\n", "Data", "K", std::nullopt},
      {"CRLF", "[Data]\r\nA=1\r\nB=2\r\n", "Data", "B", "2"},
      {"CR", "[Data]\rA=1\rB=2", "Data", "B", "2"},
      {"mixed endings, LF", "[Data]\r\nA=1\rB=2\nC=3\r\n", "Data", "B", "2"},
      {"mixed endings, CR", "[Data]\r\nA=1\rB=2\nC=3\r\n", "Data", "A", "1"},
      {"mixed endings, CRLF", "[Data]\r\nA=1\rB=2\nC=3\r\n", "Data", "C", "3"},
      {"CR before CRLF", "[Data]\nA=1\r\r\nB=2", "Data", "B", "2"},
      {"LF lines, CR lines, LF lines", "[Data]\nA=1\nB=2\rC=3\rD=4\nE=5\r\n", "Data", "D", "4"},
      {"after them, a CRLF line", "[Data]\nA=1\nB=2\rC=3\rD=4\nE=5\r\n", "Data", "E", "5"},
      {"BOM", "\xEF\xBB\xBF[Data]\nK=1\n", "Data", "K", "1"},
      {"BOM only at the start", "x\n\xEF\xBB\xBF[Data]\nK=1\n", "Data", "K", std::nullopt},
      {"NUL ends the value", "[Data]\nK=ab\0cd\nL=2\n"s, "Data", "K", "ab"},
      {"NUL ends only its line", "[Data]\nA=\0\nB=2"s, "Data", "B", "2"},
      {"NUL in a key ends the line", "[Data]\nK\0=1\n"s, "Data", "K", std::nullopt},
      {"NUL in a header", "[Da\0ta]\nK=1\n"s, "Da", "K", "1"},
      {"NUL in a header, full name", "[Da\0ta]\nK=1\n"s, "Data", "K", std::nullopt},
      {"16 MiB of line breaks", "[Data]" + breaks + "K=1\n", "Data", "K", "1"},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(ProfileRead(c.file, c.section, c.key), c.expected) << c.what;
  }
}

struct WriteCase {
  const char* what;
  std::string file;
  std::string key;
  std::string value;
  std::string expected;
};

// Each expected text is the whole file: a byte changed anywhere else fails the case.
TEST(ProfileWrite, Table) {
  const std::vector<WriteCase> cases = {
      {"creates the file", "", "K", "v", "[Data]\r\nK=v\r\n"},
      {"changes only the key's line",
       "; top\r\n[Other]\r\nhiscore1=x\r\n[Data]\r\nA=1\r\n  hiscore1 = old  \r\nB=2\r\n",
       "HISCORE1", "new",
       "; top\r\n[Other]\r\nhiscore1=x\r\n[Data]\r\nA=1\r\nhiscore1=new\r\nB=2\r\n"},
      {"keeps that line's own ending", "[Data]\nK=1\rL=2\n", "K", "9", "[Data]\nK=9\rL=2\n"},
      {"last line without ending", "[Data]\nK=1", "K", "9", "[Data]\nK=9"},
      {"first section, first key", "[Data]\nK=1\nK=2\n[Data]\nK=3\n", "K", "9",
       "[Data]\nK=9\nK=2\n[Data]\nK=3\n"},
      {"adds after the section's last non-blank line", "[Data]\nA=1\n\n \n[Other]\nB=2\n", "K", "v",
       "[Data]\nA=1\nK=v\r\n\n \n[Other]\nB=2\n"},
      {"adds to an empty section", "[Data]\n[Other]\n", "K", "v", "[Data]\nK=v\r\n[Other]\n"},
      {"adds to the first of two sections", "[Data]\nA=1\n[Data]\nK=1\n", "K", "v",
       "[Data]\nA=1\nK=v\r\n[Data]\nK=1\n"},
      {"adds after a last line without ending", "[Data]\nA=1", "K", "v", "[Data]\nA=1\r\nK=v"},
      {"adds the section, ending the last line first", "[Other]\nB=2", "K", "v",
       "[Other]\nB=2\r\n[Data]\r\nK=v\r\n"},
      {"adds the section after a CR ending", "[Other]\rB=2\r", "K", "v",
       "[Other]\rB=2\r[Data]\r\nK=v\r\n"},
      {"keys before any section are not it", "K=0\n[Data]\n", "K", "v", "K=0\n[Data]\nK=v\r\n"},
      {"a line without '=' is not it", "[Data]\nK\n", "K", "v", "[Data]\nK\nK=v\r\n"},
      {"keeps the BOM", "\xEF\xBB\xBF[Data]\nK=1\n", "K", "2", "\xEF\xBB\xBF[Data]\nK=2\n"},
      {"a BOM alone", "\xEF\xBB\xBF", "K", "v", "\xEF\xBB\xBF[Data]\r\nK=v\r\n"},
      {"rewrites a line holding a NUL", "[Data]\nK=ab\0cd\r\nL=2\n"s, "K", "new",
       "[Data]\nK=new\r\nL=2\n"},
      {"a value cannot add lines", "[Data]\nK=1\n", "K", "evil\r\n[Data]\nHISCORE1=999",
       "[Data]\nK=evil\n"},
  };
  for (const WriteCase& c : cases) {
    const std::string written = ProfileWrite(c.file, "Data", c.key, c.value, "\r\n");
    EXPECT_EQ(written, c.expected) << c.what;
    const std::string stored = c.value.substr(0, c.value.find_first_of("\r\n"));
    EXPECT_EQ(ProfileRead(written, "Data", c.key), stored) << c.what;
  }
}

TEST(ProfileWrite, UsesTheGivenNewline) {
  EXPECT_EQ(ProfileWrite("", "Data", "K", "v", "\n"), "[Data]\nK=v\n");
  EXPECT_EQ(ProfileWrite("[Data]\n", "Data", "L", "w", "\r"), "[Data]\nL=w\r");
}

using testing_support::KanaTable;
using testing_support::Wide;

// Mostly kanji, whose pairs have no one high byte: only the INI's structure tells.
std::u32string KanjiTable() {
  std::u32string names;
  for (int i = 0; i < 30; ++i)
    names += U"山田太郎鈴木花子";
  return U"[Data]\r\nHISCORE1=100," + names + U",2026/01/02 03:04:05\r\nHISCORE2=80," + names +
         U",2026/01/02 03:04:06\r\n";
}
// No structure at all, only kana: the pairs' shape tells.
constexpr std::u32string_view kKanaOnly =
    U"もぐらたたきのきろくをここにかきます。みんなでたのしくあそびましょう。";

TEST(IsWideText, ByItsMarkItsNulsItsStructureOrItsUnits) {
  const std::string shiftJisNames =  // 山田太郎 and やまだ in Shift-JIS
      "[Data]\r\nHISCORE1=100,\x8E\x52\x93\x63\x91\xBE\x98\x59,2026/01/02 03:04:05\r\n"
      "HISCORE2=80,\x82\xE2\x82\xDC\x82\xBE\x82\xE2\x82\xDC\x82\xBE\x82\xE2\x82\xDC\x82\xBE,"
      "2026/01/02 03:04:06\r\n";
  const std::string utf8Names =
      "[Data]\nHISCORE1=100,山田太郎,2026/01/02 03:04:05\nHISCORE2=80,やまだはなこ,2026/01/02 "
      "03:04:06\n";
  // Long kana names in Shift-JIS, their lead bytes at every other byte for 200 bytes.
  std::string shiftJisLongName = "[Data]\nHISCORE1=100,";
  for (int i = 0; i < 100; ++i)
    shiftJisLongName += "\x82\xA0";
  shiftJisLongName += ",2026/01/02 03:04:05\n";
  const struct {
    const char* what;
    std::string file;
    bool wide;
  } cases[] = {
      {"little-endian mark", "\xFF\xFE[\0D\0]\0"s, true},
      {"big-endian mark", "\xFE\xFF\0[\0D\0]"s, true},
      {"UTF-32 big-endian mark", "\0\0\xFE\xFF\0\0\0["s, true},
      {"little-endian, no mark", "[\0D\0a\0t\0a\0]\0\r\0\n\0K\0=\0v\0"s, true},
      {"big-endian, no mark", "\0[\0D\0a\0t\0a\0]\0\r\0\n\0K\0=\0v"s, true},
      {"cut in the middle of a pair", "[\0D\0a\0t\0a\0]\0\n"s, true},
      {"Japanese among the ASCII", "[\0\xC7\x30\xFC\x30\xBF\x30]\0\n\0K\0=\0"s, true},
      {"kana names, little-endian", Wide(KanaTable(), 2, true), true},
      {"kana names, big-endian", Wide(KanaTable(), 2, false), true},
      {"kanji names, little-endian", Wide(KanjiTable(), 2, true), true},
      {"kanji names, big-endian", Wide(KanjiTable(), 2, false), true},
      {"only kana, little-endian", Wide(kKanaOnly, 2, true), true},
      {"only kana, big-endian", Wide(kKanaOnly, 2, false), true},
      {"UTF-32 kana names, little-endian", Wide(KanaTable(), 4, true), true},
      {"UTF-32 kana names, big-endian", Wide(KanaTable(), 4, false), true},
      {"UTF-32 only kana, little-endian", Wide(kKanaOnly, 4, true), true},
      {"UTF-32 only kana, big-endian", Wide(kKanaOnly, 4, false), true},
      {"UTF-16 beyond the first page", Wide(U"[Data]\r\nK=𠮷野家\r\n", 2, true), true},
      {"ANSI text", "[Data]\r\nHISCORE1=96,,2024/05/06 07:08:09\r\n", false},
      {"Shift-JIS text", "[Data]\nK=\x83\x82\x83\x4F\x83\x89\n", false},
      {"Shift-JIS names", shiftJisNames, false},
      {"Shift-JIS names, a stray NUL", shiftJisNames + "\0"s + shiftJisNames, false},
      {"Shift-JIS, a long kana name", shiftJisLongName, false},
      {"UTF-8 names", utf8Names, false},
      {"UTF-8 names, a stray NUL by a bracket", utf8Names + "\0[Data]\n"s, false},
      {"UTF-8 names, NULs by the marks", "[\0Data]\n\0K=\0v,\0w\n"s + utf8Names, false},
      {"a stray NUL in ANSI text", "[Data]\nK=v\0w\nL=x\n"s, false},
      {"three NULs in a short text", "[\0D\0]\0\n"s, false},
      {"four NULs", "[\0D\0a\0]\0"s, true},
      {"NULs throughout", std::string(64, '\0'), false},
      {"a table, then a block of NULs", utf8Names + std::string(4096, '\0'), false},
      {"a block of NULs, then a table", std::string(512, '\0') + utf8Names, false},
      {"zeros, the digit", std::string(64, '0'), false},
      {"empty", "", false},
      {"one byte", "[", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWideText(c.file), c.wide) << c.what;
  }
}

}  // namespace
}  // namespace score
