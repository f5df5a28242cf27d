// The Windows build's score code under Wine beside the Linux build's, on one folder, as a shared
// game folder has them: each build keeps the other out while it holds the lock, results
// registered by both at once are all kept, and the Windows build reads and writes no more than
// the Linux build does (no link planted towards a private file, no table more readable than the
// one it replaces, no byte of a record changed by its code page).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "score/file_lock.h"
#include "score/profile_text.h"
#include "score/settings_file.h"
#include "tests/crash/registrations.h"
#include "tests/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// The folder as the Windows program names it: Wine's drive Z: is the root.
std::string WinePath(const fs::path& p) {
  std::string path = "Z:" + p.string();
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

struct Started {
  pid_t pid = -1;
  int in = -1;   // its standard input, -1 when it reads none
  int out = -1;  // its standard output
};

// Starts a writer, the Windows one under Wine, with `env` added to the environment.
Started Start(bool windows, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env = {}, bool input = false) {
  std::vector<std::string> argv;
  if (windows)
    argv = {"wine", WIN32_RACE_WRITER};
  else
    argv = {RACE_WRITER};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (!env.contains(entry.substr(0, entry.find('=')))) envText.push_back(entry);
  }
  for (const auto& [name, value] : env)
    envText.push_back(name + "=" + value);
  std::vector<char*> av, ev;
  for (auto& a : argv)
    av.push_back(a.data());
  av.push_back(nullptr);
  for (auto& e : envText)
    ev.push_back(e.data());
  ev.push_back(nullptr);

  int out[2], in[2] = {-1, -1};
  if (pipe2(out, O_CLOEXEC) != 0 || (input && pipe2(in, O_CLOEXEC) != 0)) return {};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, out[1], 1);
  if (input)
    posix_spawn_file_actions_adddup2(&files, in[0], 0);
  else
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  Started s;
  const int rc = posix_spawnp(&s.pid, av[0], &files, nullptr, av.data(), ev.data());
  posix_spawn_file_actions_destroy(&files);
  close(out[1]);
  if (input) close(in[0]);
  if (rc != 0) {
    close(out[0]);
    if (input) close(in[1]);
    return {};
  }
  s.out = out[0];
  s.in = input ? in[1] : -1;
  return s;
}

// One line of its output (without the line break), "" at its end.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  for (;;) {
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') return line;
    if (c != '\r') line += c;
  }
}

// Its last line of output once it has ended, and its exit status.
std::pair<std::string, int> Finish(Started& s) {
  if (s.in >= 0) close(s.in);
  std::string last, line;
  while (!(line = ReadLine(s.out)).empty())
    last = line;
  close(s.out);
  int status = 0;
  while (waitpid(s.pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {last, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string RunWriter(bool windows, const fs::path& folder, int count, int writer,
                      const std::map<std::string, std::string>& env = {}) {
  const std::string dir = windows ? WinePath(folder) : folder.string();
  Started s = Start(windows, {dir, std::to_string(count), std::to_string(writer)}, env);
  EXPECT_GT(s.pid, 0);
  const auto [line, status] = Finish(s);
  EXPECT_EQ(status, 0) << line;
  return line;
}

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(WineWriters, EachBuildKeepsTheOtherOutWhileItHoldsTheLock) {
  TempFolder folder;
  const fs::path ini = folder.Path() / "taskmole.ini";
  const std::string lock = ini.string() + ".lock";
  {
    // The Linux build in the middle of a save: the Windows build waits its 10 s and gives up.
    const score::FileLock linux(lock, 0, nullptr);
    ASSERT_TRUE(linux.Held());
    EXPECT_EQ(RunWriter(true, folder.Path(), 1, 1), "registered 1 lost 1");
    EXPECT_FALSE(fs::exists(ini));
  }
  // The Windows build in the middle of one: the Linux build does not get the lock.
  Started windows = Start(true, {WinePath(folder.Path()), "hold"}, {}, true);
  ASSERT_GT(windows.pid, 0);
  ASSERT_EQ(ReadLine(windows.out), "held");
  {
    const score::FileLock linux(lock, 0, nullptr);
    EXPECT_FALSE(linux.Held());
  }
  EXPECT_EQ(Finish(windows).second, 0);
  const score::FileLock after(lock, 0, nullptr);
  EXPECT_TRUE(after.Held()) << "the lock stayed after the Windows build let it go";
}

TEST(WineWriters, BothBuildsRegisteringAtOnceLoseNothing) {
  constexpr int kRuns = 4, kRegistrations = 100;
  const std::vector<long long> best = crash_test::BestFiveOfTheRace(kRegistrations);
  for (int run = 0; run < kRuns; ++run) {
    TempFolder folder;
    Started linux = Start(false, {folder.Path().string(), std::to_string(kRegistrations), "0"});
    Started windows = Start(true, {WinePath(folder.Path()), std::to_string(kRegistrations), "1"});
    ASSERT_GT(linux.pid, 0);
    ASSERT_GT(windows.pid, 0);
    const auto [linuxSaw, linuxStatus] = Finish(linux);
    const auto [windowsSaw, windowsStatus] = Finish(windows);
    const std::string expected = "registered " + std::to_string(kRegistrations) + " lost 0";
    EXPECT_EQ(linuxSaw, expected) << "run " << run;
    EXPECT_EQ(windowsSaw, expected) << "run " << run;
    const std::string end = Bytes(folder.Path() / "taskmole.ini");
    EXPECT_EQ(crash_test::Ranked(end), best) << "run " << run << ":\n" << end;
  }
}

TEST(WineWriters, ALinkToAPrivateFileIsNeitherReadNorReplaced) {
  // A shared game folder, and another user's link in it towards a private file of the player's.
  TempFolder shared, home;
  fs::permissions(shared.Path(), fs::perms(0777));
  const fs::path secret = home.Path() / "secret";
  const std::string secretText = "[Data]\nHISCORE1=5,,2026/01/02 03:04:05\npassword=hunter2\n";
  { std::ofstream(secret, std::ios::binary) << secretText; }
  fs::permissions(secret, fs::perms(0600));
  const fs::path ini = shared.Path() / "taskmole.ini";
  fs::create_symlink(secret, ini);
  if (geteuid() == 0) {
    ASSERT_EQ(lchown(ini.c_str(), 4242, 4242), 0);
  }
  // Its score would have ranked: it is not saved, and the table was not read.
  EXPECT_EQ(RunWriter(true, shared.Path(), 1, 1), "registered 1 lost 1");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(ini)));
  EXPECT_EQ(fs::read_symlink(ini), secret);
  EXPECT_EQ(Bytes(secret), secretText);
  EXPECT_EQ(ModeOf(secret), 0600u);
  EXPECT_FALSE(fs::exists(secret.string() + ".lock"));
  for (const auto& entry : fs::directory_iterator(shared.Path()))
    EXPECT_EQ(entry.path(), ini) << "made in the shared folder";
}

TEST(WineWriters, ATableReplacedIsNoMoreReadableThanTheOldOne) {
  for (const mode_t before : {0600u, 0640u, 0644u, 0604u, 0660u}) {
    SCOPED_TRACE(std::to_string(before));
    TempFolder folder;
    const fs::path ini = folder.Path() / "taskmole.ini";
    { std::ofstream(ini, std::ios::binary) << "[Data]\r\nHISCORE1=0,,2026/01/02 03:04:05\r\n"; }
    ASSERT_EQ(chmod(ini.c_str(), before), 0);
    EXPECT_EQ(RunWriter(true, folder.Path(), 1, 1), "registered 1 lost 0");
    EXPECT_EQ(crash_test::Ranked(Bytes(ini)), (std::vector<long long>{1, 0}));
    const mode_t after = ModeOf(ini);
    EXPECT_EQ(after & 0600, 0600u) << std::oct << after;
    EXPECT_EQ(after & 0007 & ~(before & 0007), 0u) << std::oct << after;
    // Wine has one entry for everyone, giving the group what it gives others; no more.
    EXPECT_EQ(after & 0070 & ~((before & 0070) | (before & 0007) << 3), 0u) << std::oct << after;
    EXPECT_EQ(after & 0111, 0u) << std::oct << after;
    if (before == 0600) {
      EXPECT_EQ(after, 0600u) << std::oct << after;
    }
  }
}

TEST(WineWriters, RecordsMovedDownInCodePage932KeepTheirBytes) {
  // Written by the Linux build: a name in UTF-8, which is no Shift-JIS.
  const std::string record = "0,山田太郎,2026/01/02 03:04:05";
  TempFolder folder;
  const fs::path ini = folder.Path() / "taskmole.ini";
  { std::ofstream(ini, std::ios::binary) << "[Data]\nHISCORE1=" << record << "\nname=もぐら\n"; }
  EXPECT_EQ(RunWriter(true, folder.Path(), 1, 1, {{"LC_ALL", "ja_JP.UTF-8"}}),
            "registered 1 lost 0");
  const std::string file = Bytes(ini);
  EXPECT_TRUE(file.starts_with("[Data]\nHISCORE1=1,,2024/01/01 00:00:00\n")) << file;
  EXPECT_NE(file.find("\nHISCORE2=" + record + "\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\nname=もぐら\n"), std::string::npos) << file;
}

}  // namespace
