// One of two copies of the game that register results on one folder at the same time.
//   race_writer FOLDER COUNT WRITER
// Registers COUNT results of its own (WRITER 0 the even scores, 1 the odd ones, all different,
// mostly climbing, so that most of them change the table) and prints what it saw:
//   registered N lost L
// A result is lost when it was not given a rank although it beats the table's fifth record
// after the registration: the table only ever gets better, so it beat it before, too.
//   race_writer FOLDER hold
// Takes the settings file's lock as a save does, prints "held" (or "not held") and keeps it
// until its standard input ends.
// Built for Windows too, where it runs under Wine beside the Linux build's, its text in the
// system's ANSI code page as the game's is.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/fake/fake_desktop.h"
#include "score/file_lock.h"
#include "score/hiscore.h"
#include "score/ini_location.h"
#include "tests/crash/registrations.h"
#ifdef _WIN32
#include "desktop/win32/win32_wide.h"
#endif

int main(int argc, char** argv) {
  if (argc != 4 && argc != 3) return 2;
  desktop::fake::FakeDesktop fake;
  fake.SetAppFolder(argv[1]);
#ifdef _WIN32
  fake.SetCodePage(desktop::win32::AnsiFromUtf8, desktop::win32::Utf8FromAnsi);
#endif
  desktop::SetPlatform(&fake);
  if (argc == 3) {
    const score::FileLock lock(score::FindIni(fake).write.string() + ".lock", 0, nullptr);
    std::printf(lock.Held() ? "held\n" : "not held\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
  }
  const int count = std::atoi(argv[2]);
  const int writer = std::atoi(argv[3]);
  int lost = 0;
  for (int i = 0; i < count; ++i) {
    const long long points = crash_test::RaceScore(i, writer);
    fake.SetClock({2024, 1, 1, i / 3600 % 24, i / 60 % 60, i % 60});
    const int rank = score::RegisterHiScore(std::to_string(points), "", score::RANK_HIGHER_FIRST);
    if (rank == 0) {
      const std::string fifth = score::GetHiScores()[4];
      if (fifth.empty() || points > std::stoll(fifth.substr(0, fifth.find(',')))) ++lost;
    }
  }
  desktop::SetPlatform(nullptr);
  std::printf("registered %d lost %d\n", count, lost);
  return 0;
}
