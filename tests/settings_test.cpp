#include "score/settings.h"
#include "tests/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/atomic_file.h"
#include "desktop/fake/fake_desktop.h"

#ifndef _WIN32
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace score {
namespace {

namespace fs = std::filesystem;

using testing_support::kNewline;

using testing_support::TempFolder;

void Put(const fs::path& p, const std::string& bytes) {
  ASSERT_TRUE(desktop::ReplaceFileAtomically(p, bytes)) << p;
}

std::string Get(const fs::path& p) {
  return desktop::ReadFileBytes(p).value_or("<none>");
}

TEST(IniPath, OneSeparatorBetweenFolderAndName) {
  const std::vector<std::pair<desktop::AppInfo, std::string>> cases = {
      {{"C:\\Apps", "play", '\\'}, "C:\\Apps\\play.ini"},
      {{"D:\\", "play", '\\'}, "D:\\play.ini"},
      {{"/opt/x", "play", '/'}, "/opt/x/play.ini"},
      {{"/", "taskmole", '/'}, "/taskmole.ini"},
      {{"C:\\モグラ", "もぐら", '\\'}, "C:\\モグラ\\もぐら.ini"},
      {{"", "play", '/'}, "play.ini"},  // never the root for want of a folder
  };
  for (const auto& [app, expected] : cases) {
    EXPECT_EQ(IniPath(app), expected) << app.folder;
  }
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.SetAppFolder(folder_.Path().string());
    desktop::SetPlatform(&fake_);
  }
  void TearDown() override { desktop::SetPlatform(nullptr); }
  fs::path Ini() const { return folder_.Path() / "taskmole.ini"; }

  TempFolder folder_;
  desktop::fake::FakeDesktop fake_;
};

TEST_F(SettingsTest, NoFileReadsEmpty) {
  EXPECT_EQ(ReadIni("Data", "HISCORE1"), "");
  EXPECT_FALSE(fs::exists(Ini()));
}

TEST_F(SettingsTest, ReadsTrimmedValuesAndEmptyForMissing) {
  Put(Ini(), "[Data]\r\nA=  spaced out  \r\nB=\r\nC=\tx\t\r\n");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"A", "spaced out"}, {"B", ""}, {"C", "x"}, {"D", ""}, {"a", "spaced out"},
  };
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(ReadIni("Data", key), expected) << key;
  }
  EXPECT_EQ(ReadIni("Other", "A"), "");
}

TEST_F(SettingsTest, ReadsAtMost510Bytes) {
  const std::string letters = std::string(300, 'a') + std::string(300, 'b');
  const std::string spaced = std::string(500, 'x') + std::string(20, ' ') + std::string(80, 'y');
  Put(Ini(), "[Data]\nL=" + letters + "\nS=" + spaced + "\n");
  EXPECT_EQ(ReadIni("Data", "L"), letters.substr(0, 510));
  EXPECT_EQ(ReadIni("Data", "S"), std::string(500, 'x'));  // cut, then trimmed
}

TEST_F(SettingsTest, FirstWriteCreatesFileSectionAndKey) {
  WriteIni("Data", "HISCORE1", "100,,2024/05/06 07:08:09");
  EXPECT_EQ(Get(Ini()),
            std::string("[Data]") + kNewline + "HISCORE1=100,,2024/05/06 07:08:09" + kNewline);
  EXPECT_EQ(ReadIni("Data", "HISCORE1"), "100,,2024/05/06 07:08:09");
}

TEST_F(SettingsTest, WritesInTheFileOwnLineEndings) {
  Put(Ini(), "[Data]\r\nA=1\nB=2\n");
  WriteIni("Data", "B", "3");
  WriteIni("Data", "C", "4");
  EXPECT_EQ(Get(Ini()), "[Data]\r\nA=1\nB=3\nC=4\r\n");
}

TEST_F(SettingsTest, FindsTheFileAfreshOnEveryCall) {
  WriteIni("Data", "K", "here");
  TempFolder other;
  fake_.SetAppFolder(other.Path().string());
  EXPECT_EQ(ReadIni("Data", "K"), "");
  WriteIni("Data", "K", "there");
  EXPECT_EQ(Get(Ini()), std::string("[Data]") + kNewline + "K=here" + kNewline);
  EXPECT_EQ(ReadIni("Data", "K"), "there");
}

TEST_F(SettingsTest, RefusedWritesAreLostSilently) {
  fake_.SetAppFolder((folder_.Path() / "missing").string());
  WriteIni("Data", "K", "v");
  EXPECT_FALSE(fs::exists(folder_.Path() / "missing"));
  EXPECT_EQ(ReadIni("Data", "K"), "");

  // Something that is there but is no readable file is left alone, not replaced.
  fake_.SetAppFolder(folder_.Path().string());
  fs::create_directory(Ini());
  WriteIni("Data", "K", "v");
  EXPECT_TRUE(fs::is_directory(Ini()));
}

#ifndef _WIN32
TEST_F(SettingsTest, ReadOnlyFileKeepsItsValue) {
  Put(Ini(), "[Data]\nK=old\n");
  fs::permissions(Ini(), fs::perms(0444));
  WriteIni("Data", "K", "new");
  EXPECT_EQ(ReadIni("Data", "K"), "old");
}
#endif

// --- the atomic replacement underneath ---

class AtomicFileTest : public ::testing::Test {
 protected:
  fs::path File() const { return folder_.Path() / "f.ini"; }
  fs::path Temp() const { return folder_.Path() / "f.ini.new"; }
  TempFolder folder_;
};

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNoTemporary) {
  ASSERT_TRUE(desktop::ReplaceFileAtomically(File(), "first"));
  ASSERT_TRUE(desktop::ReplaceFileAtomically(File(), "second, longer"));
  ASSERT_TRUE(desktop::ReplaceFileAtomically(File(), "3"));
  EXPECT_EQ(Get(File()), "3");
  EXPECT_FALSE(fs::exists(Temp()));
  ASSERT_TRUE(desktop::ReplaceFileAtomically(File(), ""));
  EXPECT_EQ(Get(File()), "");
}

TEST_F(AtomicFileTest, FolderThatDoesNotExistIsRefused) {
  EXPECT_FALSE(desktop::ReplaceFileAtomically(folder_.Path() / "no" / "f.ini", "x"));
  EXPECT_FALSE(fs::exists(folder_.Path() / "no"));
}

TEST_F(AtomicFileTest, ReadsNothingThatIsNoFile) {
  EXPECT_EQ(desktop::ReadFileBytes(File()), std::nullopt);
  EXPECT_EQ(desktop::ReadFileBytes(folder_.Path()), std::nullopt);
  EXPECT_EQ(desktop::ReadFileBytes(fs::path()), std::nullopt);
}

TEST_F(AtomicFileTest, Utf8Names) {
  const std::u8string name = (folder_.Path() / fs::path(u8"もぐら.ini")).u8string();
  const fs::path p = desktop::PathFromUtf8(std::string(name.begin(), name.end()));
  ASSERT_TRUE(desktop::ReplaceFileAtomically(p, "x"));
  EXPECT_TRUE(fs::exists(folder_.Path() / fs::path(u8"もぐら.ini")));
}

#ifndef _WIN32
TEST_F(AtomicFileTest, ReadOnlyFileIsRefusedAndUnchanged) {
  Put(File(), "old");
  fs::permissions(File(), fs::perms(0444));
  EXPECT_FALSE(desktop::ReplaceFileAtomically(File(), "new"));  // even for root
  EXPECT_EQ(Get(File()), "old");
  EXPECT_FALSE(fs::exists(Temp()));
}

TEST_F(AtomicFileTest, KeepsPermissionBits) {
  Put(File(), "old");
  fs::permissions(File(), fs::perms(0604));
  ASSERT_TRUE(desktop::ReplaceFileAtomically(File(), "new"));
  EXPECT_EQ(fs::status(File()).permissions() & fs::perms::mask, fs::perms(0604));
}

TEST_F(AtomicFileTest, StaleTemporaryLinkIsNotWrittenThrough) {
  const fs::path outside = folder_.Path() / "outside";
  Put(outside, "untouched");
  fs::create_symlink(outside, Temp());
  ASSERT_TRUE(desktop::ReplaceFileAtomically(File(), "new"));
  EXPECT_EQ(Get(File()), "new");
  EXPECT_EQ(Get(outside), "untouched");
  EXPECT_FALSE(fs::exists(fs::symlink_status(Temp())));
}

TEST_F(AtomicFileTest, LinkInTheFilePlaceIsRefused) {
  const fs::path target = folder_.Path() / "target";
  Put(target, "kept");
  fs::create_symlink(target, File());
  EXPECT_FALSE(desktop::ReplaceFileAtomically(File(), "new"));
  EXPECT_EQ(Get(target), "kept");
  EXPECT_TRUE(fs::is_symlink(File()));
}

TEST_F(AtomicFileTest, PipeIsNotReadAndDoesNotBlock) {
  ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
  EXPECT_EQ(desktop::ReadFileBytes(File()), std::nullopt);
  EXPECT_FALSE(desktop::ReplaceFileAtomically(File(), "x"));
}
#endif

}  // namespace
}  // namespace score
