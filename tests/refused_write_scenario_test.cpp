// Where the table cannot be read or saved, the game plays on: each round still ends with its
// result, no rank is announced for a record that was not saved, and the file (or the folder's
// absence) stays exactly as it was, byte for byte, with no temporary file left.
#include <cerrno>
#include <cstring>
#include <map>

#include "score/settings_file.h"
#include "tests/game_fixture.h"

#ifdef __linux__
#include <sys/mount.h>
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::GameTest;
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
  Utf16File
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
};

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

  // What is in the folder: names, and the bytes of each file.
  std::map<std::string, std::string> Contents() const {
    std::map<std::string, std::string> seen;
    if (!fs::exists(folder_.Path())) return seen;
    for (const auto& entry : fs::directory_iterator(folder_.Path())) {
      const std::string name = entry.path().filename().string();
      if (name == "taskmole.ini.lock") continue;  // the lock file is made and kept, empty
      const score::FileBytes file = score::ReadFileBytes(entry.path());
      seen[name] = file.status == score::FileBytes::Read ? file.bytes : "<not a file>";
    }
    return seen;
  }

  bool mounted_ = false;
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
  }
  const auto before = Contents();

  PlayRounds(25 + 10);  // a perfect round, then one of 40 points
  fake_.CloseBoxesAfter(300);
  fake_.Tap(game::kVkReturn, 50000);
  fake_.Tap(game::kVkEscape, 100000);
  RunProgram();

  ASSERT_EQ(fake_.Boxes().size(), 2u);
  EXPECT_EQ(fake_.Boxes()[0].text, "今回の得点は 100 点でした。");
  EXPECT_EQ(fake_.Boxes()[1].text, "今回の得点は 40 点でした。");
  EXPECT_EQ(Contents(), before);
  EXPECT_FALSE(fs::exists(gone));
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedWrite, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalName>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
