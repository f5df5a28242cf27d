/*
 * Registers results in a real settings file in a temporary folder and checks the rank reported and
 * the table left behind. Most tests seed the entries HISCORE1 to HISCORE5, register a score and
 * read the ranks back; where exact bytes matter, they read the file itself. The fixture puts a
 * fake desktop in place first, which gives the folder and a fixed clock, so that the time stamps
 * are known. The later tests cover records in a double-byte code page, a lock held by another copy
 * and a file that cannot be written.
 */
#include "score/hiscore.h"
#include "tests/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/fake/fake_desktop.h"
#include "score/file_lock.h"
#include "score/settings.h"
#include "score/settings_file.h"
#include "tests/score_support.h"

#ifndef _WIN32
#include <stdlib.h>
#endif

namespace score {
namespace {

namespace fs = std::filesystem;
using Table = std::vector<std::string>;  // ranks 1 to 5

using testing_support::TempFolder;

// An older record, and one made by the registration under test (the clock set below).
std::string Old(const std::string& score) {
  // A record is score, name and time stamp with commas between, so ",," is an empty name. The
  // stamp differs from New's, which lets a test tell two records of equal score apart.
  return score + ",,2023/01/02 03:04:05";
}
std::string New(const std::string& score) {
  // Has to agree with the clock set in SetUp, each part padded to two digits.
  return score + ",,2024/05/06 07:08:09";
}

// Each test gets its own folder and desktop, so no table carries over from one test to the next.
class HiScoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.SetAppFolder(folder_.Path().string());
    fake_.SetClock({2024, 5, 6, 7, 8, 9});
    desktop::SetPlatform(&fake_);
  }
  // The platform is a bare pointer to fake_, so it is cleared while that member still exists.
  void TearDown() override { desktop::SetPlatform(nullptr); }

  fs::path Ini() const { return folder_.Path() / "taskmole.ini"; }
  // The table as a file of its own; an empty entry is left out.
  void Seed(const Table& table) {
    // The file is written whole, so nothing of an earlier table remains. A table of "100", "" and
    // "500" gives HISCORE1 and HISCORE3 with no line between; an empty table leaves just the
    // section's header.
    std::string file = "[Data]\n";
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (!table[i].empty()) {
        file += "HISCORE" + std::to_string(i + 1) + "=" + table[i] + "\n";
      }
    }
    // A failure here ends Seed alone, not the test that called it.
    ASSERT_TRUE(ReplaceFileAtomically(Ini(), file));
  }
  // Gives five entries, with "" for a rank that has none, so an expected table has to spell out
  // all five.
  Table Stored() const {
    Table t;
    for (int rank = 1; rank <= 5; ++rank) {
      t.push_back(GetHiScore(rank));
    }
    return t;
  }

  TempFolder folder_;
  desktop::fake::FakeDesktop fake_;
};

// A rank of 0 means that the score was not stored. The table before may be shorter than five
// entries, the one after may not.
struct Case {
  const char* what;
  Table before;
  std::string score;
  std::string name;
  int mode;
  int rank;
  Table after;
};

// 1e5 as written, 1e455 (beyond a double: infinity) in the 510 bytes a read gives back.
const std::string kLongScore = "1" + std::string(505, '0') + "e-500";

// The long score has 511 characters. The 510 kept lose the last 0, which turns e-500 into e-50, so
// it ranks first; uncut it would be 100000 and come second, between 1000000 and 10000.
TEST_F(HiScoreTest, Table) {
  const Table full = {Old("100"), Old("80"), Old("60"), Old("40"), Old("20")};
  // A score takes the first rank that is empty or that it strictly beats. Filling a gap moves
  // nothing: 500 stays third when 50 goes in above it. Taking a rank from another record moves all
  // below down by one, gaps included, and the fifth drops out. Mode 7, neither of the two orders,
  // can only fill gaps.
  const std::vector<Case> cases = {
      {"empty table", {}, "50", "", RANK_HIGHER_FIRST, 1, {New("50"), "", "", "", ""}},
      {"empty table, lower first", {}, "50", "", RANK_LOWER_FIRST, 1, {New("50"), "", "", "", ""}},
      {"empty table, other mode", {}, "50", "", 7, 1, {New("50"), "", "", "", ""}},
      {"moves the lower ones down",
       {Old("100"), Old("80"), Old("60")},
       "70",
       "",
       RANK_HIGHER_FIRST,
       3,
       {Old("100"), Old("80"), New("70"), Old("60"), ""}},
      {"last free rank",
       {Old("100"), Old("80"), Old("70"), Old("60")},
       "50",
       "",
       RANK_HIGHER_FIRST,
       5,
       {Old("100"), Old("80"), Old("70"), Old("60"), New("50")}},
      {"best pushes the fifth out",
       full,
       "120",
       "",
       RANK_HIGHER_FIRST,
       1,
       {New("120"), Old("100"), Old("80"), Old("60"), Old("40")}},
      {"equal to the fifth stays out", full, "20", "", RANK_HIGHER_FIRST, 0, full},
      {"just beats the fifth",
       full,
       "21",
       "",
       RANK_HIGHER_FIRST,
       5,
       {Old("100"), Old("80"), Old("60"), Old("40"), New("21")}},
      {"equal goes below the older one",
       {Old("100"), Old("80")},
       "80",
       "",
       RANK_HIGHER_FIRST,
       3,
       {Old("100"), Old("80"), New("80"), "", ""}},
      {"lower first",
       {Old("10"), Old("20"), Old("30")},
       "15",
       "",
       RANK_LOWER_FIRST,
       2,
       {Old("10"), New("15"), Old("20"), Old("30"), ""}},
      {"numbers, not texts",
       {Old("9")},
       "10",
       "",
       RANK_HIGHER_FIRST,
       1,
       {New("10"), Old("9"), "", "", ""}},
      {"non-numeric stored score counts 0",
       {"abc,,2023/01/02 03:04:05"},
       "1",
       "",
       RANK_HIGHER_FIRST,
       1,
       {New("1"), "abc,,2023/01/02 03:04:05", "", "", ""}},
      {"entry starting with ',' counts 0",
       {",x,2023/01/02 03:04:05"},
       "1",
       "",
       RANK_HIGHER_FIRST,
       1,
       {New("1"), ",x,2023/01/02 03:04:05", "", "", ""}},
      {"a gap is filled whatever lies below",
       {Old("100"), "", Old("500")},
       "50",
       "",
       RANK_HIGHER_FIRST,
       2,
       {Old("100"), New("50"), Old("500"), "", ""}},
      {"an empty entry moves down as empty",
       {Old("100"), Old("80"), "", Old("70")},
       "90",
       "",
       RANK_HIGHER_FIRST,
       2,
       {Old("100"), New("90"), Old("80"), "", Old("70")}},
      {"a name with commas is stored unchanged",
       {Old("100"), Old("80"), Old("60")},
       "70",
       "a,b",
       RANK_HIGHER_FIRST,
       3,
       {Old("100"), Old("80"), "70,a,b,2024/05/06 07:08:09", Old("60"), ""}},
      {"ranking reads only the text before the first ','",
       {"90,5000,2023/01/02 03:04:05"},
       "95",
       "",
       RANK_HIGHER_FIRST,
       1,
       {New("95"), "90,5000,2023/01/02 03:04:05", "", "", ""}},
      {"an entry without ',' is its score, beaten",
       {"100"},
       "150",
       "",
       RANK_HIGHER_FIRST,
       1,
       {New("150"), "100", "", "", ""}},
      {"an entry without ',' is its score, not beaten",
       {"100"},
       "90",
       "",
       RANK_HIGHER_FIRST,
       2,
       {"100", New("90"), "", "", ""}},
      {"other modes only fill gaps",
       {Old("100"), Old("80")},
       "500",
       "",
       7,
       3,
       {Old("100"), Old("80"), New("500"), "", ""}},
      {"other modes never displace", full, "500", "", 7, 0, full},
      // Ranked as the file keeps it, so that the table read back stays in order.
      {"a score the file keeps nothing of is no result",
       {Old("10")},
       "\n70",
       "",
       RANK_HIGHER_FIRST,
       0,
       {Old("10"), "", "", "", ""}},
      {"a long score ranks as the 510 bytes kept",
       {Old("1000000"), Old("10000")},
       kLongScore,
       "",
       RANK_HIGHER_FIRST,
       1,
       {kLongScore.substr(0, 510), Old("1000000"), Old("10000"), "", ""}},
  };
  for (const Case& c : cases) {
    Seed(c.before);
    EXPECT_EQ(RegisterHiScore(c.score, c.name, c.mode), c.rank) << c.what;
    // Compares the whole table, so a score that gets rank 0 must also have left each record as it
    // was.
    EXPECT_EQ(Stored(), c.after) << c.what;
  }
}

TEST_F(HiScoreTest, RecordHoldsScoreNameAndTimeStamp) {
  // With no file yet, the registration has to make it, section header included, with the
  // platform's line ends.
  ASSERT_FALSE(fs::exists(Ini()));
  EXPECT_EQ(RegisterHiScore("100", "", RANK_HIGHER_FIRST), 1);
  const std::string nl = testing_support::kNewline;
  EXPECT_EQ(ReadFileBytes(Ini()).bytes, "[Data]" + nl + "HISCORE1=100,,2024/05/06 07:08:09" + nl);

  // Seconds of 5 show the padding: the stamp has to end in ":05".
  fake_.SetClock({1999, 12, 31, 23, 59, 5});
  EXPECT_EQ(RegisterHiScore("88", "mole", RANK_HIGHER_FIRST), 2);
  EXPECT_EQ(GetHiScore(2), "88,mole,1999/12/31 23:59:05");
}

// The 40 takes the fourth rank from the 20, which moves to the fifth. The 4 then finds no place,
// and the second 100 goes below the first and pushes the 20 out.
TEST_F(HiScoreTest, FillsFromTheTopInTurn) {
  const std::vector<std::pair<std::string, int>> rounds = {
      {"60", 1}, {"100", 1}, {"80", 2}, {"20", 4}, {"40", 4}, {"4", 0}, {"100", 2},
  };
  for (const auto& [points, rank] : rounds) {
    EXPECT_EQ(RegisterHiScore(points, "", RANK_HIGHER_FIRST), rank) << points;
  }
  EXPECT_EQ(Stored(), (Table{New("100"), New("100"), New("80"), New("60"), New("40")}));
  const auto all = GetHiScores();
  // Reading all ranks at once has to agree with reading them one by one, in the same order.
  EXPECT_EQ(Table(all.begin(), all.end()), Stored());
}

// A double-byte code page in the manner of 932: 0xA1 to 0xDF are letters of one byte (U+FF61
// on); another byte from 0x81 up leads a pair whose second byte is 0x40 or above. A lead byte
// without one reads as "?" and takes the byte after it along (a "," after it is lost), as
// Windows reads such text. Pairs are letters of their own, past U+FFFF.
std::string FromDoubleByte(std::string_view ansi) {
  std::string utf8;
  // Writes three or four bytes of UTF-8. Shorter forms are not needed, as the lowest code point
  // passed in is U+FF61.
  const auto put = [&utf8](unsigned cp) {
    if (cp < 0x10000) {
      utf8 += static_cast<char>(0xE0 | cp >> 12);
    } else {
      utf8 += static_cast<char>(0xF0 | cp >> 18);
      utf8 += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    }
    utf8 += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    utf8 += static_cast<char>(0x80 | (cp & 0x3F));
  };
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    const auto lead = static_cast<unsigned char>(ansi[i]);
    if (lead < 0x81) {
      utf8 += static_cast<char>(lead);
    } else if (lead >= 0xA1 && lead <= 0xDF) {
      put(0xFF61u + (lead - 0xA1u));
    } else {
      // A lead byte at the very end gets 0 as its second byte, which is below 0x40 and so reads as
      // "?".
      const auto trail = i + 1 < ansi.size() ? static_cast<unsigned char>(ansi[i + 1]) : 0;
      // Skips the second byte whether or not it made a pair; this is how a "," after a stray lead
      // byte gets lost.
      ++i;
      if (trail < 0x40) {
        utf8 += '?';
      } else {
        put(0x10000u + (lead << 8 | trail));
      }
    }
  }
  return utf8;
}
// Undoes FromDoubleByte for single letters and pairs. A "?" stays a "?", so bytes that made no
// pair are lost on the way there and back, which is the damage the next test looks for.
std::string ToDoubleByte(std::string_view utf8) {
  std::string ansi;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Takes the six payload bits of a following byte. It checks no bounds, so the length test has
    // to come before it in each condition.
    const auto more = [&](std::size_t k) { return utf8[i + k] & 0x3Fu; };
    if (c < 0x80) {
      ansi += static_cast<char>(c);
      ++i;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size() &&
               ((c & 0x0Fu) << 12 | more(1) << 6 | more(2)) >= 0xFF61) {
      ansi += static_cast<char>(0xA1 + (((c & 0x0Fu) << 12 | more(1) << 6 | more(2)) - 0xFF61));
      i += 3;
    } else if ((c & 0xF8) == 0xF0 && i + 3 < utf8.size()) {
      const unsigned cp = (c & 0x07u) << 18 | more(1) << 12 | more(2) << 6 | more(3);
      // The mask drops the 0x10000 that was added on reading: U+19363 gives 0x93, then 0x63.
      ansi += static_cast<char>(cp >> 8 & 0xFF);
      ansi += static_cast<char>(cp & 0xFF);
      i += 4;
    } else {
      ansi += '?';  // not in the code page
      // Skips the rest of the character, so that it becomes one "?" and not one for each byte.
      for (++i; i < utf8.size() && (utf8[i] & 0xC0) == 0x80; ++i) {
      }
    }
  }
  return ansi;
}

// A moved record has to be copied as bytes. Read through the code page, the name in the first case
// ends in a lone 0x8E, which would take the "," before the time stamp with it and come back as
// "?".
TEST_F(HiScoreTest, RecordsThatMoveDownKeepTheirBytesInAnyCodePage) {
  fake_.SetCodePage(ToDoubleByte, FromDoubleByte);
  const struct {
    const char* what;
    std::string stored;  // in the file, and after the move
  } cases[] = {
      {"a name in UTF-8, which the code page reads otherwise",
       "90,\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E,2026/01/02 03:04:05"},
      {"a lead byte at the end", "90,x,2026/01/02 03:04:05\x8E"},
      {"a pair of the code page", "90,\x93\x63\x92\x86,2026/01/02 03:04:05"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(ReplaceFileAtomically(Ini(), "[Data]\nHISCORE1=" + c.stored + "\n")) << c.what;
    EXPECT_EQ(RegisterHiScore("95", "", RANK_HIGHER_FIRST), 1) << c.what;
    // Looks at the raw file, so that no conversion on reading can hide a changed byte. The "\n"
    // line ends of the seeded file have to hold for the added HISCORE2 line as well.
    const std::string file = ReadFileBytes(Ini()).bytes;
    EXPECT_TRUE(file.starts_with("[Data]\nHISCORE1=" + New("95") + "\n")) << c.what << file;
    EXPECT_NE(file.find("\nHISCORE2=" + c.stored + "\n"), std::string::npos) << c.what << file;
  }
}

// The rank stays 0 because nothing was saved, while refusedRank tells where the score would have
// gone: 50 belongs below 100, so 2.
TEST_F(HiScoreTest, CopyThatCannotGetTheLockReportsNoRank) {
  Seed({Old("100")});
  {
    // Lives only in this block, so it is gone before the table is read back.
    const FileLock other(Ini().string() + ".lock", 0, nullptr);  // another copy, mid-registration
    ASSERT_TRUE(other.Held());
    // Where it would have gone, in the table as another copy's unfinished save leaves it.
    const Registration r = RegisterResult("50", "", RANK_HIGHER_FIRST);
    EXPECT_EQ(r.rank, 0);
    EXPECT_EQ(r.refusedRank, 2);
    EXPECT_STRNE(r.why, "");
  }
  EXPECT_EQ(Stored(), (Table{Old("100"), "", "", "", ""}));
}

#ifndef _WIN32
// File modes decide this one, so it is not built for Windows. The table is seeded before the file
// is made read-only, and the file is made writable again before the second Seed.
TEST_F(HiScoreTest, RefusedWriteReportsNoRank) {
  Seed({Old("100")});
  fs::permissions(Ini(), fs::perms(0444));
  EXPECT_EQ(RegisterHiScore("50", "", RANK_HIGHER_FIRST), 0);
  EXPECT_EQ(Stored(), (Table{Old("100"), "", "", "", ""}));
  // One that would not have ranked anyway is no refusal to speak of: nothing was to be saved.
  fs::permissions(Ini(), fs::perms(0644));
  // All five ranks are taken by better scores, so 50 has no rank to be refused and both
  // refusedRank and why stay empty.
  Seed({Old("100"), Old("90"), Old("80"), Old("70"), Old("60")});
  fs::permissions(Ini(), fs::perms(0444));
  const Registration low = RegisterResult("50", "", RANK_HIGHER_FIRST);
  EXPECT_EQ(low.refusedRank, 0);
  EXPECT_STREQ(low.why, "");
}
#endif

}  // namespace
}  // namespace score
