// One of two copies of the game that register results on one folder at the same time.
//   race_writer FOLDER COUNT WRITER
// Registers COUNT results of its own (WRITER 0 the even scores, 1 the odd ones, all different,
// mostly climbing, so that most of them change the table) and prints what it saw:
//   registered N lost L
// A result is lost when it was not given a rank although it beats the table's fifth record
// after the registration: the table only ever gets better, so it beat it before, too.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/fake/fake_desktop.h"
#include "score/hiscore.h"
#include "tests/crash/registrations.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  desktop::fake::FakeDesktop fake;
  fake.SetAppFolder(argv[1]);
  desktop::SetPlatform(&fake);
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
