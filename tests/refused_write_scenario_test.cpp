// Where the system refuses the INI write, the game plays on: each round still ends with its
// result, and the file (or the folder's absence) stays exactly as it was.
#include "tests/game_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameTest;

constexpr const char* kTable =
    "[Data]\nHISCORE1=40,,2020/01/01 00:00:00\nHISCORE2=8,,2020/01/02 00:00:00\n";

enum class Refusal { ReadOnlyFile, ReadOnlyFolder, FolderGone };

class RefusedWrite : public GameTest, public ::testing::WithParamInterface<Refusal> {
 protected:
  void TearDown() override {
    fs::permissions(folder_.Path(), fs::perms::owner_all, fs::perm_options::add);
    GameTest::TearDown();
  }
};

TEST_P(RefusedWrite, GamePlaysOnAndLeavesTheFileAlone) {
  const fs::path gone = folder_.Path() / "moved-away";
  switch (GetParam()) {
    case Refusal::ReadOnlyFile:
      WriteIni(kTable);
      fs::permissions(IniPath(), fs::perms(0444));
      break;
    case Refusal::ReadOnlyFolder:
#ifdef _WIN32
      GTEST_SKIP() << "Windows ignores a folder's read-only attribute for the files in it";
#endif
      WriteIni(kTable);
      fs::permissions(folder_.Path(), fs::perms(0555));
      break;
    case Refusal::FolderGone:
      fake_.SetAppFolder(gone.string());
      break;
  }
  const bool hadFile = GetParam() != Refusal::FolderGone;
  const auto stamp = hadFile ? fs::last_write_time(IniPath()) : fs::file_time_type{};

  PlayRounds(25 + 10);  // a perfect round, then one of 40 points
  fake_.CloseBoxesAfter(300);
  fake_.Tap(game::kVkReturn, 50000);
  fake_.Tap(game::kVkEscape, 100000);
  RunProgram();

  // Each result is shown as the table the file still holds would rank it.
  ASSERT_EQ(fake_.Boxes().size(), 2u);
  EXPECT_EQ(fake_.Boxes()[0].text,
            "1位にランクされました！！！\r\n\r\n今回の得点は 100 点でした。");
  EXPECT_NE(fake_.Boxes()[1].text.find("今回の得点は 40 点でした。"), std::string::npos);
  if (hadFile) {
    EXPECT_EQ(IniText(), kTable);
    EXPECT_EQ(fs::last_write_time(IniPath()), stamp);
    EXPECT_FALSE(fs::exists(IniPath().string() + ".new"));
  } else {
    EXPECT_FALSE(fs::exists(gone));
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedWrite,
                         ::testing::Values(Refusal::ReadOnlyFile, Refusal::ReadOnlyFolder,
                                           Refusal::FolderGone),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                           switch (info.param) {
                             case Refusal::ReadOnlyFile:
                               return "ReadOnlyFile";
                             case Refusal::ReadOnlyFolder:
                               return "ReadOnlyFolder";
                             default:
                               return "FolderGone";
                           }
                         });

}  // namespace
