// Where the scores live when the program's folder may not be written: the player's own data
// folder, only an absolute one, made only when a score is saved, and starting from the table
// beside the program.
#include "score/ini_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "desktop/fake/fake_desktop.h"
#include "score/hiscore.h"
#include "score/settings.h"
#include "score/settings_file.h"
#include "tests/score_support.h"
#include "tests/temp_folder.h"

namespace score {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Checks where scores are read from and saved to, on a real temporary folder tree with a fake
// desktop for the program's folder, the environment and the clock. Tests set permissions and
// variables first and then call FindIni, because its read and write paths depend on the disk at
// that moment. RegisterHiScore and GetHiScore take no path: they work through the platform that
// SetUp installs. The one-score table here is what program/ starts with, and comparing its bytes
// later shows whether that file was touched.
constexpr const char* kBeside = "[Data]\nHISCORE1=80,,2020/01/01 00:00:00\n";

class IniLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(Program());
    std::ofstream(Program() / "taskmole.ini", std::ios::binary) << kBeside;
    fake_.SetAppFolder(Program().string());
    // Scores saved by these tests carry this moment, so their lines end in 2024/05/06 07:08:09.
    fake_.SetClock({2024, 5, 6, 7, 8, 9});
    desktop::SetPlatform(&fake_);
  }
  void TearDown() override {
    // Tests leave the folder at 0555, where an ordinary user can delete nothing; the owner's
    // rights come back before the temporary tree goes.
    fs::permissions(Program(), fs::perms::owner_all, fs::perm_options::add);
    // fake_ dies with the fixture, so the platform must stop pointing to it first.
    desktop::SetPlatform(nullptr);
  }
  fs::path Program() const { return root_.Path() / "program"; }
  // Only a path: SetUp makes no such folder, so finding it on disk after a call means that the
  // call made it.
  fs::path Home() const { return root_.Path() / "home"; }
  std::string Bytes(const fs::path& p) const { return ReadFileBytes(p).bytes; }

  TempFolder root_;
  desktop::fake::FakeDesktop fake_;
};

TEST_F(IniLocationTest, BesideTheProgramWhereItsFolderMayBeWritten) {
  fake_.SetEnvironment("HOME", Home().string());
  const IniLocation at = FindIni(fake_);
  EXPECT_EQ(at.read, Program() / "taskmole.ini");
  EXPECT_EQ(at.write, Program() / "taskmole.ini");
  EXPECT_EQ(RegisterHiScore("100", "", RANK_HIGHER_FIRST), 1);
  EXPECT_FALSE(fs::exists(Home()));
}

#ifndef _WIN32
TEST_F(IniLocationTest, ThePlayersDataFolderWhenTheProgramsMayNotBeWritten) {
  struct Case {
    // An unset variable (nullopt) and an empty one are different inputs, but both have to count as
    // no folder, as a relative path does.
    std::optional<std::string> xdg, home;
    std::optional<fs::path> folder;  // nullopt: nowhere to save
  };
  const std::string data = (root_.Path() / "data").string();
  const Case cases[] = {
      {data, Home().string(), root_.Path() / "data" / "taskmole"},
      {std::nullopt, Home().string(), Home() / ".local" / "share" / "taskmole"},
      {"", Home().string(), Home() / ".local" / "share" / "taskmole"},
      {"relative/data", Home().string(), Home() / ".local" / "share" / "taskmole"},
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "relative-home", std::nullopt},
      {"relative/data", "", std::nullopt},
  };
  fs::permissions(Program(), fs::perms(0555));
  for (const Case& c : cases) {
    const std::string what = c.xdg.value_or("(unset)") + " " + c.home.value_or("(unset)");
    fake_.SetEnvironment("XDG_DATA_HOME", c.xdg);
    fake_.SetEnvironment("HOME", c.home);
    const IniLocation at = FindIni(fake_);
    // No row saves a score, so the player gets no table of their own and reading stays with the
    // program's in every row.
    EXPECT_EQ(at.read, Program() / "taskmole.ini") << what;
    // An empty write path is how FindIni says that nothing can be saved.
    EXPECT_EQ(at.write, c.folder ? *c.folder / "taskmole.ini" : fs::path()) << what;
  }
}

TEST_F(IniLocationTest, FirstSavedScoreCopiesTheTableOverAndOnlyThenMakesTheFolder) {
  fs::permissions(Program(), fs::perms(0555));
  fake_.SetEnvironment("HOME", Home().string());
  const fs::path own = Home() / ".local" / "share" / "taskmole" / "taskmole.ini";

  // Reading, and a result that enters nowhere, make nothing.
  const std::string full =
      "[Data]\nHISCORE1=80,,a\nHISCORE2=70,,b\nHISCORE3=60,,c\nHISCORE4=50,,d\nHISCORE5=40,,e\n";
  // The table is replaced by one with all five places taken, so that a low score finds no free
  // place; the folder is closed again before the first score call.
  fs::permissions(Program(), fs::perms(0755));
  std::ofstream(Program() / "taskmole.ini", std::ios::binary) << full;
  fs::permissions(Program(), fs::perms(0555));
  EXPECT_EQ(GetHiScore(1), "80,,a");
  EXPECT_EQ(RegisterHiScore("10", "", RANK_HIGHER_FIRST), 0);
  EXPECT_FALSE(fs::exists(Home()));

  // The first saved score: the player's file starts from the program's table.
  EXPECT_EQ(RegisterHiScore("65", "", RANK_HIGHER_FIRST), 3);
  // 65 goes between 70 and 60: 60 and 50 move down a place and 40 drops out of the five.
  EXPECT_EQ(Bytes(own),
            "[Data]\nHISCORE1=80,,a\nHISCORE2=70,,b\nHISCORE3=65,,2024/05/06 07:08:09\n"
            "HISCORE4=60,,c\nHISCORE5=50,,d\n");
  EXPECT_EQ(Bytes(Program() / "taskmole.ini"), full);

  // From then on the player's own table is the one read and written.
  EXPECT_EQ(GetHiScore(3), "65,,2024/05/06 07:08:09");
  EXPECT_EQ(RegisterHiScore("75", "", RANK_HIGHER_FIRST), 2);
  EXPECT_EQ(GetHiScores()[1], "75,,2024/05/06 07:08:09");
  EXPECT_EQ(Bytes(Program() / "taskmole.ini"), full);
}

TEST_F(IniLocationTest, ThePlayersOwnTableStaysTheTableWhenTheProgramsFolderMayBeWrittenAgain) {
  // Saved while the program's folder was read-only (remounted, say), then writable again: the
  // scores saved meanwhile stay in the table, and the next one ranks below them.
  const std::string data = (root_.Path() / "data").string();
  const struct {
    const char* what;
    std::optional<std::string> xdg;
    fs::path own;
  } cases[] = {
      {"in XDG_DATA_HOME", data, root_.Path() / "data" / "taskmole" / "taskmole.ini"},
      {"in HOME", std::nullopt, Home() / ".local" / "share" / "taskmole" / "taskmole.ini"},
  };
  for (const auto& c : cases) {
    fake_.SetEnvironment("HOME", Home().string());
    fake_.SetEnvironment("XDG_DATA_HOME", c.xdg);
    fs::permissions(Program(), fs::perms(0555));
    EXPECT_EQ(RegisterHiScore("100", "", RANK_HIGHER_FIRST), 1) << c.what;
    fs::permissions(Program(), fs::perms(0755));

    const IniLocation at = FindIni(fake_);
    EXPECT_EQ(at.read, c.own) << c.what;
    EXPECT_EQ(at.write, c.own) << c.what;
    EXPECT_EQ(GetHiScore(1), "100,,2024/05/06 07:08:09") << c.what;
    // Rank 2 shows which table was used: 90 stands below the player's 100, but would have come
    // first against the program's lone 80.
    EXPECT_EQ(RegisterHiScore("90", "", RANK_HIGHER_FIRST), 2) << c.what;
    EXPECT_EQ(GetHiScore(2), "90,,2024/05/06 07:08:09") << c.what;
    EXPECT_EQ(GetHiScore(3), "80,,2020/01/01 00:00:00") << c.what;
    EXPECT_EQ(Bytes(Program() / "taskmole.ini"), kBeside) << c.what;
    fs::remove_all(c.own.parent_path());
  }
}

TEST_F(IniLocationTest, FolderLinkOfAnotherUserOnTheWayIsNotFollowed) {
  // Another user's folder, and their link towards it where the player's folder would be.
  TempFolder theirs;
  const fs::path data = root_.Path() / "data";
  const fs::path viaOwnLink = root_.Path() / "own-link";
  fs::create_directories(data);
  fs::create_directories(Home() / ".local");
  fs::create_symlink(data, viaOwnLink);  // the player's own link, which is followed
  const struct {
    const char* what;
    std::optional<std::string> xdg;
    fs::path link;  // made another user's
    fs::path own;   // where the table goes once the link is the player's again
  } cases[] = {
      {"XDG_DATA_HOME/taskmole", data.string(), data / "taskmole",
       data / "taskmole" / "taskmole.ini"},
      {"behind the player's own link", viaOwnLink.string(), data / "taskmole",
       viaOwnLink / "taskmole" / "taskmole.ini"},
      {"~/.local/share", std::nullopt, Home() / ".local" / "share",
       Home() / ".local" / "share" / "taskmole" / "taskmole.ini"},
  };
  fs::permissions(Program(), fs::perms(0555));
  fake_.SetEnvironment("HOME", Home().string());
  for (const auto& c : cases) {
    fake_.SetEnvironment("XDG_DATA_HOME", c.xdg);
    fs::create_directory_symlink(theirs.Path(), c.link);
    // lchown changes the owner of the link itself, where chown would follow it and change the
    // folder behind. Giving a file away usually takes privilege, so the test is skipped where that
    // is refused.
    if (::lchown(c.link.c_str(), 4242, 4242) != 0) GTEST_SKIP() << "no lchown here";
    const IniLocation at = FindIni(fake_);
    EXPECT_EQ(at.write, fs::path()) << c.what;
    EXPECT_STREQ(at.why, "a folder link of another user's on the way to the player's folder")
        << c.what;
    // 100 would beat the 80 on the table, yet the rank is 0, since a rank is given only to a score
    // that was saved.
    EXPECT_EQ(RegisterHiScore("100", "", RANK_HIGHER_FIRST), 0) << c.what;
    EXPECT_TRUE(fs::is_empty(theirs.Path())) << c.what;
    EXPECT_EQ(GetHiScore(1), "80,,2020/01/01 00:00:00") << c.what;

    // The player's own link is followed.
    ASSERT_EQ(::lchown(c.link.c_str(), ::geteuid(), ::getegid()), 0);
    // Only the link's owner has changed since the refusal above, so ownership decides. The path
    // comes back as spelled: the second case keeps own-link in it.
    EXPECT_EQ(FindIni(fake_).write, c.own) << c.what;
    // Removes the link, not the folder behind it. The second case makes its link at the same path
    // as the first, which must be free by then.
    fs::remove(c.link);
  }
}

TEST_F(IniLocationTest, NowhereToSaveAnnouncesNoRankAndMakesNothing) {
  fs::permissions(Program(), fs::perms(0555));
  EXPECT_EQ(RegisterHiScore("100", "", RANK_HIGHER_FIRST), 0);
  EXPECT_EQ(GetHiScore(1), "80,,2020/01/01 00:00:00");
  EXPECT_EQ(Bytes(Program() / "taskmole.ini"), kBeside);
  // The one entry is program/ itself; a second would mean that the failed save had left a folder
  // or file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_.Path()), fs::directory_iterator()), 1);
}
#endif

}  // namespace
}  // namespace score
