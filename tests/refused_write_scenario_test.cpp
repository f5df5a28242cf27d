// Where the table cannot be read or saved, the game plays on: each round still ends with its
// result, no rank is announced for a record that was not saved and the box says it was not
// kept, and the file (or the folder's absence) stays exactly as it was, byte for byte, with no
// temporary file left, nor anything made where a link leads.
#include <cerrno>
#include <cstring>
#include <map>

#include "score/settings_file.h"
#include "tests/game_fixture.h"
#include "tests/wide_text.h"

#ifdef __linux__
#include <sys/mount.h>
#endif
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::GameTest;
using testing_support::TempFolder;
using namespace std::string_literals;

constexpr const char* kTable =
    "[Data]\nHISCORE1=40,,2020/01/01 00:00:00\nHISCORE2=8,,2020/01/02 00:00:00\n";

enum class Refusal {
  ReadOnlyFile,
  ReadOnlyFolder,
  FolderGone,
  FullDisk,
  DirectoryInPlace,
  OverTheLimit,
  Utf16File,
  Utf16WithoutMark,
  Utf16KanaWithoutMark,
  Utf32WithoutMark,
  LinkOfAnotherUser,
  LinkToAPipe,
  LinkToAFolder,
};

struct RefusalName {
  Refusal refusal;
  const char* name;
};
constexpr RefusalName kRefusals[] = {
    {Refusal::ReadOnlyFile, "ReadOnlyFile"},
    {Refusal::ReadOnlyFolder, "ReadOnlyFolder"},
    {Refusal::FolderGone, "FolderGone"},
    {Refusal::FullDisk, "FullDisk"},
    {Refusal::DirectoryInPlace, "DirectoryInPlace"},
    {Refusal::OverTheLimit, "OverTheLimit"},
    {Refusal::Utf16File, "Utf16File"},
    {Refusal::Utf16WithoutMark, "Utf16WithoutMark"},
    {Refusal::Utf16KanaWithoutMark, "Utf16KanaWithoutMark"},
    {Refusal::Utf32WithoutMark, "Utf32WithoutMark"},
    {Refusal::LinkOfAnotherUser, "LinkOfAnotherUser"},
    {Refusal::LinkToAPipe, "LinkToAPipe"},
    {Refusal::LinkToAFolder, "LinkToAFolder"},
};

constexpr const char* kNotKept = "\r\n\r\n記録を保存できませんでした。";

class RefusedWrite : public GameTest, public ::testing::WithParamInterface<RefusalName> {
 protected:
  void TearDown() override {
    fs::permissions(folder_.Path(), fs::perms::owner_all, fs::perm_options::add);
#ifdef __linux__
    if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
#endif
    GameTest::TearDown();
  }

  // A disk of a few pages over the test's folder, the table on it and the rest filled up.
  // Only where the machine lets the test mount one.
  bool FillUpDisk() {
#ifdef __linux__
    if (::mount("tmpfs", folder_.Path().c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
      return false;
    }
    mounted_ = true;
    WriteIni(kTable);
    std::ofstream filler(folder_.Path() / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
    return true;
#else
    return false;
#endif
  }

  // What is in the game's folder: names, and the bytes of each file.
  std::map<std::string, std::string> Contents() const {
    return ContentsOf(folder_.Path(), true);
  }

  // `withLock`: the game's lock file is made and kept, empty, so it does not count there.
  static std::map<std::string, std::string> ContentsOf(const fs::path& folder,
                                                       bool withLock = false) {
    std::map<std::string, std::string> seen;
    if (!fs::exists(folder)) return seen;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (withLock && name == "taskmole.ini.lock") continue;
      const score::FileBytes file = score::ReadFileBytes(entry.path());
      seen[name] = file.status == score::FileBytes::Read ? file.bytes : "<not a file>";
    }
    return seen;
  }

  bool mounted_ = false;
  TempFolder elsewhere_;  // where a link leads: another user's planting, a file of the player's
};

TEST_P(RefusedWrite, GamePlaysOnAnnouncesNoRankAndLeavesTheFileAlone) {
  const fs::path gone = folder_.Path() / "moved-away";
  switch (GetParam().refusal) {
    case Refusal::ReadOnlyFile:
      WriteIni(kTable);
      fs::permissions(IniPath(), fs::perms(0444));
      break;
    case Refusal::ReadOnlyFolder:
#ifdef _WIN32
      GTEST_SKIP() << "Windows ignores a folder's read-only attribute for the files in it";
#endif
      // Nowhere else to save either: the fake desktop has no HOME.
      WriteIni(kTable);
      fs::permissions(folder_.Path(), fs::perms(0555));
      break;
    case Refusal::FolderGone:
      fake_.SetAppFolder(gone.string());
      break;
    case Refusal::FullDisk:
      if (!FillUpDisk()) GTEST_SKIP() << "no tmpfs may be mounted here: " << std::strerror(errno);
      break;
    case Refusal::DirectoryInPlace:
      fs::create_directory(IniPath());
      break;
    case Refusal::OverTheLimit: {
      std::string big = kTable;
      big.resize(score::kMaxSettingsBytes + 1, ';');
      WriteIni(big);
      break;
    }
    case Refusal::Utf16File:
      WriteIni("\xFF\xFE[\0D\0a\0t\0a\0]\0\r\0\n\0"s);
      break;
    case Refusal::Utf16WithoutMark:
      WriteIni("[\0D\0a\0t\0a\0]\0\r\0\n\0H\0I\0S\0C\0O\0R\0E\0001\0=\0009\0009\0\r\0\n\0"s);
      break;
    case Refusal::Utf16KanaWithoutMark:
      // Too few NULs to tell by them: kana hold none.
      WriteIni(testing_support::Wide(testing_support::KanaTable(), 2, true));
      break;
    case Refusal::Utf32WithoutMark:
      WriteIni(testing_support::Wide(testing_support::KanaTable(), 4, false));
      break;
    case Refusal::LinkOfAnotherUser:
    case Refusal::LinkToAPipe:
    case Refusal::LinkToAFolder: {
#ifdef _WIN32
      GTEST_SKIP() << "links need privileges on Windows";
#else
      const fs::path target = elsewhere_.Path() / "notes.txt";
      if (GetParam().refusal == Refusal::LinkOfAnotherUser) {
        std::ofstream(target) << "the player's own notes\n";
        fs::create_symlink(target, IniPath());
        // Planted by a member of the group in a shared folder: not ours, not root's.
        if (::lchown(IniPath().c_str(), 4242, 4242) != 0) {
          GTEST_SKIP() << "the link's owner cannot be changed here: " << std::strerror(errno);
        }
      } else if (GetParam().refusal == Refusal::LinkToAPipe) {
        ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        fs::create_symlink(target, IniPath());
      } else {
        fs::create_directory(target);
        fs::create_symlink(target, IniPath());
      }
#endif
      break;
    }
  }
  const auto before = Contents();
  const auto beforeElsewhere = ContentsOf(elsewhere_.Path());

  PlayRounds(25 + 10);  // a perfect round, then one of 40 points
  fake_.CloseBoxesAfter(300);
  fake_.Tap(game::kVkReturn, 50000);
  fake_.Tap(game::kVkEscape, 100000);
  RunProgram();

  // Both would have ranked, in the table as it was or in an empty one.
  ASSERT_EQ(fake_.Boxes().size(), 2u);
  EXPECT_EQ(fake_.Boxes()[0].text, "今回の得点は 100 点でした。"s + kNotKept);
  EXPECT_EQ(fake_.Boxes()[1].text, "今回の得点は 40 点でした。"s + kNotKept);
  EXPECT_EQ(Contents(), before);
  EXPECT_EQ(ContentsOf(elsewhere_.Path()), beforeElsewhere);
  EXPECT_FALSE(fs::exists(gone));
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedWrite, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalName>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
