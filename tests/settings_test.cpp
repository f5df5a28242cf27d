#include "score/settings.h"
#include "tests/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/fake/fake_desktop.h"
#include "desktop/utf8_path.h"
#include "score/file_lock.h"
#include "score/ini_location.h"
#include "score/settings_file.h"
#include "tests/score_support.h"
#include "tests/wide_text.h"

#ifndef _WIN32
#include <grp.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace score {
namespace {

namespace fs = std::filesystem;

using testing_support::kNewline;

using testing_support::TempFolder;

// Writes through the same replacement the tests examine, so its rules hold here too: contents
// above kMaxSettingsBytes or a link as `p` are refused. A failed ASSERT_TRUE leaves only this
// helper; the calling test is marked failed but runs on.
void Put(const fs::path& p, const std::string& bytes) {
  ASSERT_TRUE(ReplaceFileAtomically(p, bytes)) << p;
}

std::string Get(const fs::path& p) {
  const FileBytes file = ReadFileBytes(p);
  return file.status == FileBytes::Read ? file.bytes : "<none>";
}

// The temporary files of `file` in its folder.
std::vector<std::string> Temporaries(const fs::path& file) {
  std::vector<std::string> found;
  // Compared with bare file names below, so the prefix has to be a name without its folder.
  // Folders and links with a matching name are counted as well as files.
  const std::string prefix = TemporaryPrefix(file).string();
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) found.push_back(name);
  }
  return found;
}

TEST(IniPath, OneSeparatorBetweenFolderAndName) {
  // Each case is folder, name and separator. "C:\Apps" gains a separator, while "D:\" and "/"
  // already end in one and get no second.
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

// Gives each test its own folder and fake desktop. TearDown takes the fake out of the platform
// pointer before the members are destroyed, so the pointer never outlives what it points to.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.SetAppFolder(folder_.Path().string());
    desktop::SetPlatform(&fake_);
  }
  void TearDown() override { desktop::SetPlatform(nullptr); }
  // Spelled out here instead of taken from IniPath, so a settings call that looked in another
  // place would fail the tests.
  fs::path Ini() const { return folder_.Path() / "taskmole.ini"; }

  TempFolder folder_;
  desktop::fake::FakeDesktop fake_;
};

TEST_F(SettingsTest, NoFileReadsEmpty) {
  EXPECT_EQ(ReadIni("Data", "HISCORE1"), "");
  // Reading must not create the file as a side effect.
  EXPECT_FALSE(fs::exists(Ini()));
}

TEST_F(SettingsTest, ReadsTrimmedValuesAndEmptyForMissing) {
  // The spaces and tabs around the values must go, while the one inside "spaced out" stays. Asking
  // for "a" finds A, so keys match without regard to case. B is empty and D is absent, and a
  // caller can't tell the two apart.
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
  // The first 510 bytes of L are 300 a's and 210 b's. For S they are 500 x's and 10 of the 20
  // spaces; trimming after the cut removes those 10. Trimming before the cut would leave them on
  // the value.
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
  // Mixed endings on purpose. The rewritten B keeps its own LF, while the added C gets CRLF
  // although the line before it ends in LF, so a new line doesn't simply copy its neighbour.
  Put(Ini(), "[Data]\r\nA=1\nB=2\n");
  WriteIni("Data", "B", "3");
  WriteIni("Data", "C", "4");
  EXPECT_EQ(Get(Ini()), "[Data]\r\nA=1\nB=3\nC=4\r\n");
}

TEST_F(SettingsTest, FindsTheFileAfreshOnEveryCall) {
  WriteIni("Data", "K", "here");
  TempFolder other;
  // Ini() still names the file in the first folder, so the checks below can tell whether the
  // second write went astray into it.
  fake_.SetAppFolder(other.Path().string());
  EXPECT_EQ(ReadIni("Data", "K"), "");
  WriteIni("Data", "K", "there");
  EXPECT_EQ(Get(Ini()), std::string("[Data]") + kNewline + "K=here" + kNewline);
  EXPECT_EQ(ReadIni("Data", "K"), "there");
}

TEST_F(SettingsTest, RefusedWritesSaySoAndChangeNothing) {
  // The write has to fail without creating the missing folder, and a read there looks the same as
  // a read with no file.
  fake_.SetAppFolder((folder_.Path() / "missing").string());
  EXPECT_FALSE(WriteIni("Data", "K", "v"));
  EXPECT_FALSE(fs::exists(folder_.Path() / "missing"));
  EXPECT_EQ(ReadIni("Data", "K"), "");

  // Something that is there but is no readable file is left alone, not replaced.
  fake_.SetAppFolder(folder_.Path().string());
  // A folder in the file's place makes the read report Unreadable rather than Missing. Only
  // Missing may lead to a new file.
  fs::create_directory(Ini());
  EXPECT_FALSE(WriteIni("Data", "K", "v"));
  EXPECT_TRUE(fs::is_directory(Ini()));
  EXPECT_TRUE(Temporaries(Ini()).empty());
}

TEST_F(SettingsTest, WriteThatChangesNothingLeavesTheFileAlone) {
  Put(Ini(), "[Data]\nK=v\n");
  // The bytes would be the same after a rewrite, so the modification time is what shows that the
  // file was left alone.
  const auto stamp = fs::last_write_time(Ini());
  EXPECT_TRUE(WriteIni("Data", "K", "v"));
  EXPECT_EQ(fs::last_write_time(Ini()), stamp);
}

TEST_F(SettingsTest, FileThatAWriteWouldPushPastTheReadLimitIsRefused) {
  // Just under the limit, a comment line filling it: one more entry would leave a file that
  // could never be read again.
  const std::string head = "[Data]\nK=v\n;";
  // `head` is 12 bytes and the closing newline is one more, so kMaxSettingsBytes - 13 x's bring
  // the file to exactly kMaxSettingsBytes. That size can still be read; a single added byte is too
  // much.
  const std::string big = head + std::string(kMaxSettingsBytes - head.size() - 1, 'x') + "\n";
  Put(Ini(), big);
  EXPECT_EQ(ReadIni("Data", "K"), "v");
  EXPECT_FALSE(WriteIni("Data", "HISCORE1", "100,,2024/05/06 07:08:09"));
  EXPECT_EQ(Get(Ini()).size(), big.size());
  // Replacing v by w swaps one byte for one, so the total stays at the limit and the write goes
  // through.
  EXPECT_TRUE(WriteIni("Data", "K", "w"));  // the same size still fits
  EXPECT_EQ(ReadIni("Data", "K"), "w");
}

TEST_F(SettingsTest, WideTextFileIsNeitherReadNorRewritten) {
  using namespace std::string_literals;
  using testing_support::KanaTable;
  using testing_support::Wide;
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"UTF-16 with its mark", "\xFF\xFE[\0D\0a\0t\0a\0]\0\r\0\n\0K\0=\0v\0"s},
      {"UTF-16 of kana, no mark", Wide(KanaTable(), 2, true)},
      {"UTF-16 of kana, big-endian, no mark", Wide(KanaTable(), 2, false)},
      {"UTF-32 of kana, no mark", Wide(KanaTable(), 4, true)},
  };
  for (const auto& c : cases) {
    Put(Ini(), c.file);
    EXPECT_EQ(ReadIni("Data", "HISCORE1"), "") << c.what;
    const SaveResult saved =
        UpdateIni([](IniText& ini) { ini.Write("Data", "HISCORE1", "90,,2026/01/03 00:00:00"); });
    EXPECT_FALSE(saved) << c.what;
    EXPECT_STREQ(saved.why, "the file is UTF-16 or UTF-32 text, which this program cannot edit")
        << c.what;
    EXPECT_EQ(Get(Ini()), c.file) << c.what;
  }
}

TEST_F(SettingsTest, ChangeThatWouldLeaveAFileReadAsWideTextIsRefused) {
  // A damaged 8-bit file: NULs after a later line's characters, one byte off the pairs. A line
  // of odd length put in before them brings them into step, as UTF-16 units of "[", "=", ","
  // and a line break: the file saved would never be read as a table again.
  using namespace std::string_literals;
  std::string damaged = ";";
  damaged.append(100, 'x').append("\n[Data]\nA=1\n[\0=\0,\0\n\0"s);
  Put(Ini(), damaged);
  ASSERT_EQ(ReadIni("Data", "A"), "1");
  const SaveResult odd = UpdateIni([](IniText& ini) { ini.Write("Data", "K", "vv"); });
  EXPECT_FALSE(odd);
  EXPECT_STREQ(odd.why, "the change would leave a file read as UTF-16 text");
  EXPECT_EQ(Get(Ini()), damaged);
  EXPECT_TRUE(WriteIni("Data", "K", "v"));  // of even length, the NULs stay out of step
  EXPECT_EQ(ReadIni("Data", "K"), "v");
}

TEST_F(SettingsTest, ChangeMadeWithoutTheLockBetweenReadAndRenameIsKept) {
  // Another program edits the file while a save works on what it read: the save starts again
  // from the edited file, so both changes are kept.
  Put(Ini(), "[Data]\nK=old\n");
  int runs = 0;
  // The callback runs once for each try, on text read anew, so it must be fit to run more than
  // once. On the first run Put changes the file after it was read; the stamp no longer matches,
  // and the second run starts from the text with Other=edited in it.
  const SaveResult saved = UpdateIni([&](IniText& ini) {
    if (++runs == 1) Put(Ini(), "[Data]\nK=old\nOther=edited\n");
    ini.Write("Data", "K", "new");
  });
  EXPECT_TRUE(saved);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(Get(Ini()), "[Data]\nK=new\nOther=edited\n");
  EXPECT_TRUE(Temporaries(Ini()).empty());

  // A file that changes at every try, even to the same size: refused, the other's last kept.
  int edits = 0;
  const SaveResult refused = UpdateIni([&](IniText& ini) {
    // The remainder by 10 keeps the number at one digit, so every edit has the same length and
    // size alone can't reveal it.
    Put(Ini(), "[Data]\nK=v" + std::to_string(++edits % 10) + "\n");
    ini.Write("Data", "K", "mine");
  });
  EXPECT_FALSE(refused);
  EXPECT_STRNE(refused.why, "");
  // One edit per try: the save stops after kSaveTries tries instead of chasing the file forever.
  // The last edit therefore carries the number kSaveTries, which is what the file must hold.
  EXPECT_EQ(edits, kSaveTries);
  EXPECT_EQ(Get(Ini()), "[Data]\nK=v" + std::to_string(kSaveTries % 10) + "\n");
  EXPECT_TRUE(Temporaries(Ini()).empty());
}

TEST_F(SettingsTest, ATemporaryNameOfAnotherKindDoesNotBlockWrites) {
  // The fixed name of older versions, as a folder, and names that are not ours stay as they are.
  fs::create_directory(folder_.Path() / "taskmole.ini.new");
  // This one has the right prefix and eight more characters, like a real leftover, but is a
  // folder. The file below it is a plain file whose ending is only five characters long. Cleaning
  // up must spare both.
  fs::create_directory(folder_.Path() / (TemporaryPrefix(Ini()).string() + "12345678"));
  Put(folder_.Path() / (TemporaryPrefix(Ini()).string() + "short"), "not ours");
  ASSERT_TRUE(WriteIni("Data", "K", "v"));
  ASSERT_TRUE(WriteIni("Data", "K", "w"));
  EXPECT_EQ(ReadIni("Data", "K"), "w");
  EXPECT_TRUE(fs::is_directory(folder_.Path() / "taskmole.ini.new"));
  // The two are the folder ending in "12345678" and the file ending in "short"; the writes added
  // none of their own.
  EXPECT_EQ(Temporaries(Ini()).size(), 2u);
}

TEST_F(SettingsTest, LeftoversOfAKilledWriterGoAtTheNextWrite) {
  const fs::path outside = folder_.Path() / "outside";
  Put(outside, "untouched");
  const std::string prefix = TemporaryPrefix(Ini()).string();
  // Prefix plus eight characters in a plain file is what a writer leaves if it dies before the
  // rename. The half-written value must never reach the settings file.
  Put(folder_.Path() / (prefix + "abcdefgh"), "[Data]\nK=half");
#ifndef _WIN32
  // A link with a leftover's name: the link itself has to go, and the file it points to must be
  // neither removed nor changed.
  fs::create_symlink(outside, folder_.Path() / (prefix + "linklink"));
#endif
  ASSERT_TRUE(WriteIni("Data", "K", "v"));
  EXPECT_TRUE(Temporaries(Ini()).empty());
  EXPECT_EQ(Get(outside), "untouched");
  EXPECT_EQ(Get(Ini()), std::string("[Data]") + kNewline + "K=v" + kNewline);
}

TEST_F(SettingsTest, AnotherCopyHoldingTheLockMakesAWriteGiveUpButNotARead) {
  Put(Ini(), "[Data]\nK=old\n");
  // Held until the end of the test, and by this same process, so the lock must also shut out a
  // second holder within one process. Reads don't take it and still get the old value.
  const FileLock other(Ini().string() + ".lock", 0, nullptr);
  ASSERT_TRUE(other.Held());
  EXPECT_FALSE(WriteIni("Data", "K", "new"));
  EXPECT_EQ(ReadIni("Data", "K"), "old");
  EXPECT_TRUE(Temporaries(Ini()).empty());
}

TEST_F(SettingsTest, LockIsTheFileOwnAndStays) {
  ASSERT_TRUE(WriteIni("Data", "K", "v"));
  // The lock file remains after the write; what is released is the lock on it, as the second
  // FileLock shows by getting it.
  EXPECT_TRUE(fs::is_regular_file(Ini().string() + ".lock"));
  // Free again once the write is done.
  const FileLock next(Ini().string() + ".lock", 0, nullptr);
  EXPECT_TRUE(next.Held());
}

TEST_F(SettingsTest, ReadMakesNoLockFile) {
  // Tried without a settings file and then with one, since neither kind of read may leave a lock
  // file behind.
  EXPECT_EQ(ReadIni("Data", "K"), "");
  Put(Ini(), "[Data]\nK=v\n");
  EXPECT_EQ(ReadIni("Data", "K"), "v");
  EXPECT_FALSE(fs::exists(Ini().string() + ".lock"));
}

#ifndef _WIN32
TEST_F(SettingsTest, LinkedFileIsUpdatedThroughTheLink) {
  // A player who keeps the table elsewhere: the file the link ends at is replaced in its own
  // folder, and the link stays a link. Absolute, relative and chained links alike.
  TempFolder elsewhere;
  const fs::path target = elsewhere.Path() / "scores.ini";
  Put(target, "[Data]\nK=old\n");
  // The settings path leads to "hop", a relative link resolved in its own folder, and from there
  // by an absolute link to the target in the other folder.
  fs::create_symlink(target, folder_.Path() / "hop");
  fs::create_symlink("hop", Ini());
  EXPECT_EQ(ReadIni("Data", "K"), "old");
  ASSERT_TRUE(WriteIni("Data", "K", "new"));
  EXPECT_TRUE(fs::is_symlink(Ini()));
  EXPECT_EQ(Get(target), "[Data]\nK=new\n");
  // The lock sits beside the target, not beside the link, so copies that reach the file by
  // different links share one lock.
  EXPECT_TRUE(fs::exists(target.string() + ".lock"));
  EXPECT_TRUE(Temporaries(target).empty());

  // A link to a file not made yet: the file is made where it points.
  const fs::path later = elsewhere.Path() / "later.ini";
  // Removes only the link; the file it led to stays.
  fs::remove(Ini());
  fs::create_symlink(later, Ini());
  ASSERT_TRUE(WriteIni("Data", "K", "first"));
  EXPECT_TRUE(fs::is_symlink(Ini()));
  EXPECT_EQ(Get(later), std::string("[Data]") + kNewline + "K=first" + kNewline);
}

TEST_F(SettingsTest, LinkOfAnotherUserIsNotFollowed) {
  // Planted in a shared folder by another member of its group, towards a file of the player's:
  // neither read nor written, and nothing made beside the file it leads to.
  TempFolder home;
  const fs::path notes = home.Path() / "notes.txt";
  Put(notes, "my notes\n");
  fs::create_symlink(notes, folder_.Path() / "hop");
  fs::create_symlink("hop", Ini());
  // One foreign link at a time, at the start of the chain and then in the middle, so the owner of
  // every hop has to be checked, not just the first.
  const struct {
    const char* what;
    fs::path foreign;
  } cases[] = {{"the first link", Ini()}, {"a link further on", folder_.Path() / "hop"}};
  for (const auto& c : cases) {
    // lchown changes the link itself rather than its target. Giving a file away normally needs
    // root, so without that right the whole test is skipped.
    if (::lchown(c.foreign.c_str(), 4242, 4242) != 0) GTEST_SKIP() << "no lchown here";
    EXPECT_EQ(FinalTarget(Ini()), std::nullopt) << c.what;
    EXPECT_EQ(ReadFileBytes(Ini()).status, FileBytes::Unreadable) << c.what;
    EXPECT_EQ(ReadIni("Data", "K"), "") << c.what;
    EXPECT_FALSE(WriteIni("Data", "K", "v")) << c.what;
    EXPECT_EQ(Get(notes), "my notes\n") << c.what;
    EXPECT_FALSE(fs::exists(notes.string() + ".lock")) << c.what;
    // Handed back before the next case, so that only one link in the chain is foreign at a time.
    EXPECT_EQ(::lchown(c.foreign.c_str(), ::geteuid(), ::getegid()), 0);
  }
  // Given back to the player, the links lead to the file again.
  EXPECT_EQ(FinalTarget(Ini()), notes);
}

TEST_F(SettingsTest, NothingIsMadeBesideALinkToSomethingThatIsNoFile) {
  TempFolder elsewhere;
  const fs::path pipe = elsewhere.Path() / "pipe";
  // Opening a pipe for reading normally waits for a writer, so an ordinary open here would hang
  // the test.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    const char* what;
    fs::path target;
  } cases[] = {{"a pipe", pipe}, {"a folder", elsewhere.Path()}, {"a device", "/dev/null"}};
  for (const auto& c : cases) {
    fs::remove(Ini());
    fs::create_symlink(c.target, Ini());
    EXPECT_FALSE(WriteIni("Data", "K", "v")) << c.what;
    // symlink_status doesn't follow links, so even a dangling link under the lock's name would be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(c.target.string() + ".lock"))) << c.what;
    EXPECT_EQ(ReadIni("Data", "K"), "") << c.what;
  }
  // The one entry is the pipe itself; no lock or temporary file was added next to it.
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.Path()), fs::directory_iterator()), 1);
}

// The lock file's name taken by something that cannot be locked: refused at once, and the
// trace says what is there rather than that another copy kept the lock.
TEST_F(SettingsTest, LockFileThatCannotBeOpenedIsNamedForWhatItIs) {
  const fs::path lock = Ini().string() + ".lock";
  TempFolder elsewhere;
  const struct {
    const char* what;
    std::function<void()> plant;
    const char* why;
  } cases[] = {
      {"a folder", [&] { fs::create_directory(lock); }, "the lock file is a folder"},
      {"a socket",
       [&] {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un at{};
         at.sun_family = AF_UNIX;
         ASSERT_LT(lock.string().size(), sizeof at.sun_path);
         lock.string().copy(at.sun_path, sizeof at.sun_path - 1);
         ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
         ::close(fd);
       },
       "the lock file is no regular file (a socket, a pipe or a device)"},
      {"a link of the player's to a file",
       [&] {
         Put(elsewhere.Path() / "lock", "");
         fs::create_symlink(elsewhere.Path() / "lock", lock);
       },
       "the lock file is a link, which is never followed"},
  };
  for (const auto& c : cases) {
    Put(Ini(), "[Data]\nK=old\n");
    c.plant();
    const auto start = std::chrono::steady_clock::now();
    const SaveResult saved = UpdateIni([](IniText& ini) { ini.Write("Data", "K", "new"); });
    EXPECT_FALSE(saved) << c.what;
    EXPECT_STREQ(saved.why, c.why) << c.what;
    // Not after the wait for a copy that holds the lock: there is none.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kLockWaitMs))
        << c.what;
    EXPECT_EQ(Get(Ini()), "[Data]\nK=old\n") << c.what;
    fs::remove_all(lock);
  }
}

// Another user's lock file of mode 000 in a shared folder, met by a player who is not root
// (root may open it, and does).
TEST_F(SettingsTest, LockFileOfAnotherUserOfMode000IsNamedSo) {
  const fs::path lock = Ini().string() + ".lock";
  Put(Ini(), "[Data]\nK=old\n");
  std::ofstream(lock).close();
  fs::permissions(lock, fs::perms::none);
  fs::permissions(folder_.Path(), fs::perms::all);
  fs::permissions(Ini(), fs::perms(0666));
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(lock.c_str(), 4242, 4242), 0);
  }
  EXPECT_EXIT(
      {
        // As a player of no privileges.
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
          std::_Exit(2);
        const SaveResult saved = UpdateIni([](IniText& ini) { ini.Write("Data", "K", "new"); });
        std::fprintf(stderr, "%s\n", saved.why);
        std::_Exit(saved ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "the lock file may be neither read nor written by this user");
  EXPECT_EQ(Get(Ini()), "[Data]\nK=old\n");
}

TEST_F(SettingsTest, LoopOfLinksIsRefused) {
  // The link names itself, so following it would never end. Both calls must give up and leave the
  // link in place.
  fs::create_symlink("taskmole.ini", Ini());
  EXPECT_EQ(ReadIni("Data", "K"), "");
  EXPECT_FALSE(WriteIni("Data", "K", "v"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Ini())));
}
#endif

#ifndef _WIN32
TEST_F(SettingsTest, ReadOnlyFileKeepsItsValue) {
  Put(Ini(), "[Data]\nK=old\n");
  // Readable but not writable by anyone: saving is refused while reading still works.
  fs::permissions(Ini(), fs::perms(0444));
  EXPECT_FALSE(WriteIni("Data", "K", "new"));
  EXPECT_EQ(ReadIni("Data", "K"), "old");
}
#endif

// --- the atomic replacement underneath ---

// The system stamps files from a coarse clock: until it ticks, a change made now bears the
// times `p` already has. Waits for the tick, seen on a file of its own beside `p`.
void WaitForTheFileClockToPass(const fs::path& p) {
  const auto before = fs::last_write_time(p);
  const fs::path probe = p.string() + ".clock";
  do {
    std::ofstream(probe, std::ios::binary) << "tick";
  } while (fs::last_write_time(probe) <= before);
  fs::remove(probe);
}

class AtomicFileTest : public ::testing::Test {
 protected:
  fs::path File() const { return folder_.Path() / "f.ini"; }
  TempFolder folder_;
};

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNoTemporary) {
  ASSERT_TRUE(ReplaceFileAtomically(File(), "first"));
  ASSERT_TRUE(ReplaceFileAtomically(File(), "second, longer"));
  // Shorter than the contents before it: overwriting in place without cutting the file would leave
  // "3econd, longer".
  ASSERT_TRUE(ReplaceFileAtomically(File(), "3"));
  EXPECT_EQ(Get(File()), "3");
  EXPECT_TRUE(Temporaries(File()).empty());
  ASSERT_TRUE(ReplaceFileAtomically(File(), ""));
  EXPECT_EQ(Get(File()), "");
}

TEST_F(AtomicFileTest, TheFileItselfByAnyNameIsNoLink) {
  // The Windows build knows a link by the name the system gives the file it opened: the file
  // named as its folder's relative path, or in other letters, is the file itself all the same.
  Put(File(), "old");
  const fs::path before = fs::current_path();
  fs::current_path(folder_.Path());
  const struct {
    const char* what;
    fs::path name;
  } cases[] = {
      {"a bare name", "f.ini"},
      {"through the current folder", fs::path(".") / "f.ini"},
      {"through the folder above", fs::path("..") / folder_.Path().filename() / "f.ini"},
#ifdef _WIN32
      {"in capitals", folder_.Path() / "F.INI"},
#endif
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FinalTarget(c.name), c.name) << c.what;
    EXPECT_EQ(Get(c.name), "old") << c.what;
    EXPECT_TRUE(ReplaceFileAtomically(c.name, "old")) << c.what;
  }
  fs::current_path(before);
  EXPECT_EQ(Get(File()), "old");
  EXPECT_TRUE(Temporaries(File()).empty());
}

TEST_F(AtomicFileTest, FolderThatDoesNotExistIsRefused) {
  // The missing folder is not created for the caller.
  EXPECT_FALSE(ReplaceFileAtomically(folder_.Path() / "no" / "f.ini", "x"));
  EXPECT_FALSE(fs::exists(folder_.Path() / "no"));
}

TEST_F(AtomicFileTest, ReadsNothingThatIsNoFile) {
  EXPECT_EQ(ReadFileBytes(File()).status, FileBytes::Missing);
  // An empty path counts as Missing, while the folder below is there but can't be read as a file,
  // hence Unreadable.
  EXPECT_EQ(ReadFileBytes(fs::path()).status, FileBytes::Missing);
  EXPECT_EQ(ReadFileBytes(folder_.Path()).status, FileBytes::Unreadable);
}

TEST_F(AtomicFileTest, NothingPastTheLimitIsReadOrWritten) {
  // The limit is inclusive: exactly kMaxSettingsBytes is written and read back, one byte more is
  // refused in both directions.
  const std::string limit(kMaxSettingsBytes, 'x');
  Put(File(), limit);
  EXPECT_EQ(ReadFileBytes(File()).bytes.size(), limit.size());
  EXPECT_FALSE(ReplaceFileAtomically(File(), limit + "x"));
  EXPECT_TRUE(Temporaries(File()).empty());
  // Appended by a plain stream because the replacement refuses this size. The unnamed stream
  // closes at the end of the statement, so the byte is in the file before it is read.
  std::ofstream(File(), std::ios::binary | std::ios::app) << "x";
  const FileBytes over = ReadFileBytes(File());
  EXPECT_EQ(over.status, FileBytes::Unreadable);
  // A file that is too long yields no bytes at all, so a cut-off part can't be mistaken for the
  // whole.
  EXPECT_TRUE(over.bytes.empty());
}

TEST_F(AtomicFileTest, Utf8Names) {
  // The name is passed on as UTF-8 bytes in a plain string. On Windows a path made directly from
  // such a string would be read in the system's code page, which is why PathFromUtf8 does the
  // conversion.
  const std::u8string name = (folder_.Path() / fs::path(u8"もぐら.ini")).u8string();
  const fs::path p = desktop::PathFromUtf8(std::string(name.begin(), name.end()));
  ASSERT_TRUE(ReplaceFileAtomically(p, "x"));
  EXPECT_TRUE(fs::exists(folder_.Path() / fs::path(u8"もぐら.ini")));
}

TEST_F(AtomicFileTest, ReplacesOnlyTheFileThatWasRead) {
  Put(File(), "old");
  const FileStamp seen = ReadFileBytes(File()).stamp;
  ASSERT_TRUE(seen.exists);
  EXPECT_EQ(ReadFileBytes(File()).stamp, seen);
  const struct {
    const char* what;
    std::function<void()> meanwhile;
  } cases[] = {
      {"replaced whole, same size", [&] { Put(File(), "new"); }},
      {"edited in place, same size",
       [&] {
         std::fstream f(File(), std::ios::in | std::ios::out | std::ios::binary);
         f << "odd";
         f.close();
         // The same size: only the time tells, so make sure it moves on a coarse clock.
         const auto t = fs::last_write_time(File());
         fs::last_write_time(File(), t + std::chrono::seconds(2));
       }},
      {"edited in place, same size, its modification time put back (touch -d)",
       [&] {
         const auto t = fs::last_write_time(File());
         WaitForTheFileClockToPass(File());
         std::fstream f(File(), std::ios::in | std::ios::out | std::ios::binary);
         f << "odd";
         f.close();
         fs::last_write_time(File(), t);
       }},
      {"removed", [&] { fs::remove(File()); }},
  };
  for (const auto& c : cases) {
    Put(File(), "old");
    const FileBytes read = ReadFileBytes(File());
    c.meanwhile();
    const std::string after = Get(File());
    EXPECT_EQ(ReplaceFileIfUnchanged(File(), "mine", read.stamp), Replaced::ChangedMeanwhile)
        << c.what;
    EXPECT_EQ(Get(File()), after) << c.what;
    EXPECT_TRUE(Temporaries(File()).empty()) << c.what;
  }
  // Made meanwhile where there was none.
  const FileStamp none = ReadFileBytes(File()).stamp;
  EXPECT_FALSE(none.exists);
  Put(File(), "theirs");
  EXPECT_EQ(ReplaceFileIfUnchanged(File(), "mine", none), Replaced::ChangedMeanwhile);
  EXPECT_EQ(Get(File()), "theirs");
  // Unchanged, it is replaced.
  EXPECT_EQ(ReplaceFileIfUnchanged(File(), "mine", ReadFileBytes(File()).stamp), Replaced::Done);
  EXPECT_EQ(Get(File()), "mine");
}

#ifndef _WIN32
TEST_F(AtomicFileTest, ReadOnlyFileIsRefusedAndUnchanged) {
  Put(File(), "old");
  fs::permissions(File(), fs::perms(0444));
  EXPECT_FALSE(ReplaceFileAtomically(File(), "new"));  // even for root
  EXPECT_EQ(Get(File()), "old");
  EXPECT_TRUE(Temporaries(File()).empty());
}

TEST_F(AtomicFileTest, KeepsPermissionBits) {
  Put(File(), "old");
  // A replacement is a new file and would otherwise get its own mode. 0604 differs from usual
  // defaults such as 0644 and 0600, so finding it again shows that the bits were carried over.
  fs::permissions(File(), fs::perms(0604));
  ASSERT_TRUE(ReplaceFileAtomically(File(), "new"));
  EXPECT_EQ(fs::status(File()).permissions() & fs::perms::mask, fs::perms(0604));
}

TEST_F(AtomicFileTest, LinkIsNeverReplacedByAFileButLeadsToItsTarget) {
  const fs::path target = folder_.Path() / "target";
  Put(target, "kept");
  fs::create_symlink(target, File());
  // The replacement itself refuses a link. Writing through one takes FinalTarget first, which
  // gives the path to replace; for a plain file or a name not in use yet it returns the path it
  // was given.
  EXPECT_FALSE(ReplaceFileAtomically(File(), "new"));
  EXPECT_EQ(Get(target), "kept");
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_EQ(FinalTarget(File()), target);
  EXPECT_EQ(FinalTarget(target), target);
  EXPECT_EQ(FinalTarget(folder_.Path() / "none"), folder_.Path() / "none");
}

TEST_F(AtomicFileTest, PipeIsNotReadAndDoesNotBlock) {
  ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
  // Returning at all is part of the check, since a blocking open would wait for a writer that
  // never comes.
  EXPECT_EQ(ReadFileBytes(File()).status, FileBytes::Unreadable);
  EXPECT_FALSE(ReplaceFileAtomically(File(), "x"));
}
#endif

}  // namespace
}  // namespace score
