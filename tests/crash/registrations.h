#pragma once
// The scores the crash test's writer registers, one after another, the same in every run, so
// that the test can work out every table the file may hold between two of them.
#include <algorithm>
#include <string>
#include <vector>

#include "desktop/fake/fake_desktop.h"
#include "score/hiscore.h"
#include "score/profile_text.h"

namespace crash_test {

// Registration i: a score that mostly climbs, so that most registrations move the records
// below them down, some by one rank, some by all five, and now and then one enters nowhere.
inline void Register(desktop::fake::FakeDesktop& fake, int i) {
  fake.SetClock({2024, 1, 1, i / 3600 % 24, i / 60 % 60, i % 60});
  const int wobble = static_cast<int>((static_cast<unsigned>(i) * 2654435761u) >> 29);  // 0..7
  score::RegisterHiScore(std::to_string(i * 2 - wobble), "", score::RANK_HIGHER_FIRST);
}

// The score of registration i of one of the two racing writers (0 or 1): writer 0's are even,
// writer 1's odd, none twice, and they mostly climb, so that most registrations move records.
inline long long RaceScore(int i, int writer) {
  const int wobble = static_cast<int>((static_cast<unsigned>(i) * 2654435761u) >> 29);  // 0..7
  return (static_cast<long long>(i) * 8 + wobble) * 2 + writer;
}

// The five best of the scores both racing writers register, count each: the table they must
// leave behind, best first.
inline std::vector<long long> BestFiveOfTheRace(int count) {
  std::vector<long long> all;
  for (int writer = 0; writer < 2; ++writer) {
    for (int i = 0; i < count; ++i)
      all.push_back(RaceScore(i, writer));
  }
  std::sort(all.rbegin(), all.rend());
  return {all.begin(), all.begin() + 5};
}

// The scores of the table in a settings file's text, best first; empty when there is no ranked
// table.
inline std::vector<long long> Ranked(const std::string& file) {
  std::vector<long long> scores;
  for (int rank = 1; rank <= 5; ++rank) {
    const auto entry = score::ProfileRead(file, "Data", "HISCORE" + std::to_string(rank));
    if (!entry || entry->empty()) break;
    scores.push_back(std::stoll(entry->substr(0, entry->find(','))));
  }
  return scores;
}

}  // namespace crash_test
