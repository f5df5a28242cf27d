// Windows: where the program's folder takes no new file (Program Files, to a player who asks for
// no elevation), the scores go to the player's %APPDATA%\taskmole, only an absolute one; a rank
// is announced only for a score saved there. The write probe leaves nothing behind. (How the
// player's copy starts from the table beside the program is the same code on every system.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "desktop/fake/fake_desktop.h"
#include "score/hiscore.h"
#include "score/ini_location.h"
#include "score/settings.h"
#include "score/settings_file.h"
#include "tests/score_support.h"
#include "tests/temp_folder.h"

namespace score {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

constexpr const char* kBeside = "[Data]\r\nHISCORE1=80,,2020/01/01 00:00:00\r\n";

std::size_t Entries(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class IniLocationWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(Program());
    std::ofstream(Program() / "taskmole.ini", std::ios::binary) << kBeside;
    fake_.SetClock({2024, 5, 6, 7, 8, 9});
    desktop::SetPlatform(&fake_);
  }
  void TearDown() override { desktop::SetPlatform(nullptr); }
  fs::path Program() const { return root_.Path() / "program"; }
  // A folder no file can be made in: the probe finds it as it finds a refused one.
  fs::path Closed() const { return root_.Path() / "closed" / "program"; }
  fs::path AppData() const { return root_.Path() / "Roaming"; }

  TempFolder root_;
  desktop::fake::FakeDesktop fake_;
};

TEST_F(IniLocationWin32Test, AWritableFolderKeepsTheScoresBesideAndTheProbeLeavesNothing) {
  fake_.SetAppFolder(Program().string());
  fake_.SetEnvironment("APPDATA", AppData().string());
  const IniLocation at = FindIni(fake_);
  EXPECT_EQ(at.read, Program() / "taskmole.ini");
  EXPECT_EQ(at.write, Program() / "taskmole.ini");
  EXPECT_EQ(Entries(Program()), 1u) << "the probe stayed";
  EXPECT_FALSE(fs::exists(AppData()));
}

TEST_F(IniLocationWin32Test, AClosedFolderSendsTheScoresToAnAbsoluteAppData) {
  struct Case {
    std::optional<std::string> appData;
    std::optional<fs::path> write;  // nullopt: nowhere to save
  };
  const Case cases[] = {
      {AppData().string(), AppData() / "taskmole" / "taskmole.ini"},
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"Roaming", std::nullopt},    // relative to wherever the program was started
      {"C:Roaming", std::nullopt},  // relative to the drive's current folder
  };
  fake_.SetAppFolder(Closed().string());
  for (const Case& c : cases) {
    const std::string what = c.appData.value_or("(unset)");
    fake_.SetEnvironment("APPDATA", c.appData);
    const IniLocation at = FindIni(fake_);
    EXPECT_EQ(at.read, Closed() / "taskmole.ini") << what;
    EXPECT_EQ(at.write, c.write.value_or(fs::path())) << what;
  }
}

TEST_F(IniLocationWin32Test, NoAppDataAnnouncesNoRankAndMakesNothing) {
  fake_.SetAppFolder(Closed().string());
  EXPECT_EQ(RegisterHiScore("100", "", RANK_HIGHER_FIRST), 0);
  EXPECT_EQ(Entries(root_.Path()), 1u);
}

TEST_F(IniLocationWin32Test, ARankIsAnnouncedForTheScoreSavedInAppData) {
  fake_.SetAppFolder(Closed().string());
  fake_.SetEnvironment("APPDATA", AppData().string());
  EXPECT_EQ(RegisterHiScore("100", "", RANK_HIGHER_FIRST), 1);
  EXPECT_EQ(ReadFileBytes(AppData() / "taskmole" / "taskmole.ini").bytes,
            "[Data]\r\nHISCORE1=100,,2024/05/06 07:08:09\r\n");
  EXPECT_EQ(GetHiScore(1), "100,,2024/05/06 07:08:09");
}

TEST_F(IniLocationWin32Test, TheTableInAppDataStaysTheTableWhenTheFolderTakesFilesAgain) {
  // Saved in %APPDATA% while the program's folder took no file; then the program runs from a
  // folder that does (moved out of Program Files, its rights given): the scores saved in
  // %APPDATA% are still the table, and the next one ranks below them.
  fake_.SetAppFolder(Closed().string());
  fake_.SetEnvironment("APPDATA", AppData().string());
  ASSERT_EQ(RegisterHiScore("100", "", RANK_HIGHER_FIRST), 1);
  fake_.SetAppFolder(Program().string());
  const IniLocation at = FindIni(fake_);
  EXPECT_EQ(at.read, AppData() / "taskmole" / "taskmole.ini");
  EXPECT_EQ(at.write, AppData() / "taskmole" / "taskmole.ini");
  EXPECT_EQ(GetHiScore(1), "100,,2024/05/06 07:08:09");
  EXPECT_EQ(RegisterHiScore("90", "", RANK_HIGHER_FIRST), 2);
  EXPECT_EQ(ReadFileBytes(Program() / "taskmole.ini").bytes, kBeside);
}

}  // namespace
}  // namespace score
