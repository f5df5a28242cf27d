// Five hundred rounds in a row on the in-memory desktop, played by a player whose keys come at
// random moments: right digits late or early, wrong digits, both rows, taps and holds. Every
// round must still deal 25 moles, count its hits one by one, show the result that the count
// gives, and hand back the start prompt with no window more than before; the file must hold the
// five best results in rank order.
#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "runtime/values.h"
#include "score/hiscore.h"
#include "tests/game_fixture.h"
#include "tests/score_support.h"

namespace {

using desktop::fake::WindowEvent;
using testing_support::GameTest;

constexpr std::size_t kRounds = 500;

class LongPlay : public GameTest {
 protected:
  std::uint32_t Rand(std::uint32_t lo, std::uint32_t hi) {
    return std::uniform_int_distribution<std::uint32_t>(lo, hi)(random_);
  }
  int DigitKey(int digit) {
    return static_cast<int>(Rand(0, 1) == 0 ? game::kVkDigit0 : game::kVkNumpad0) + digit;
  }

  // Looks at the screen every 5 ms, as a player would, and acts.
  void Watch() {
    fake_.At(fake_.Ms() + 5, [this] {
      const auto* plate = fake_.Find("frmSCO");
      const auto* mole = fake_.Find("frmBase");
      if (plate != nullptr && plate->visible) {
        inRound_ = true;
        prompted_ = false;
        const std::string label = PlateLabel();
        if (labels_.empty() || labels_.back() != label) labels_.push_back(label);
        if (mole != nullptr && mole->visible) Hunt(*mole);
      } else if (inRound_) {
        inRound_ = false;
        rounds_.push_back(labels_);
        labels_.clear();
      } else if (fake_.Find("frmTalk") != nullptr && !prompted_) {
        // At the start prompt: count the windows, then start the next round a moment later,
        // or end the program after the last.
        prompted_ = true;
        AtPrompt();
        const bool more = rounds_.size() < kRounds;
        fake_.Tap(more ? game::kVkReturn : game::kVkEscape, fake_.Ms() + Rand(20, 600),
                  Rand(1, 150));
      }
      Watch();
    });
  }

  void AtPrompt() {
    windowsAtPrompt_.push_back(fake_.LiveWindows().size());
    rises_.push_back(MoleRises());
    fake_.ForgetHistory();
  }

  void Hunt(const desktop::fake::FakeWindow& mole) {
    const int top = mole.rect.top;
    if (top >= Bottom()) {
      armed_ = true;
    } else if (armed_ && top < lastTop_) {
      armed_ = false;
      const int pos = HoleOf(mole);
      // Mostly the right digit, at any moment of the rise or a little after it.
      if (Rand(0, 9) < 7) fake_.Tap(DigitKey(pos), fake_.Ms() + Rand(0, 800), Rand(1, 200));
      // Now and then a wrong one.
      if (Rand(0, 9) < 2) {
        fake_.Tap(DigitKey((pos + Rand(1, 9)) % 10), fake_.Ms() + Rand(0, 600), Rand(1, 200));
      }
    }
    lastTop_ = top;
  }

  std::mt19937 random_{20261220};
  bool inRound_ = false, prompted_ = false, armed_ = true;
  int lastTop_ = 1 << 30;
  std::vector<std::string> labels_;
  std::vector<std::vector<std::string>> rounds_;  // the plate's labels, round by round
  std::vector<std::size_t> windowsAtPrompt_;
  std::vector<long> rises_;  // the moles that rose since the prompt before
};

TEST_F(LongPlay, FiveHundredRoundsWithRandomKeys) {
  fake_.SetTimeLimit(0xF0000000u);
  fake_.CloseBoxesAfter(200);
  Watch();
  RunProgram();

  ASSERT_EQ(rounds_.size(), kRounds);
  ASSERT_EQ(fake_.Boxes().size(), kRounds);
  int totalHits = 0;
  std::vector<int> registered;  // the scores that were entered, oldest first
  for (std::size_t r = 0; r < rounds_.size(); ++r) {
    const auto& labels = rounds_[r];
    ASSERT_FALSE(labels.empty()) << r;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      ASSERT_EQ(labels[i], runtime::Format000(static_cast<int>(i))) << "round " << r;
    }
    const int hits = static_cast<int>(labels.size()) - 1;
    totalHits += hits;
    const std::string& box = fake_.Boxes()[r].text;
    if (hits > 4) {
      EXPECT_NE(box.find("今回の得点は " + std::to_string(hits * 4) + " 点でした。"),
                std::string::npos)
          << "round " << r << ": " << box;
      registered.push_back(hits * 4);
    } else {
      EXPECT_EQ(box, "モグラに笑われますぞ！") << "round " << r;
    }
  }
  // 25 moles a round, hit or not.
  ASSERT_EQ(rises_.size(), rounds_.size() + 1);
  for (std::size_t r = 0; r < rounds_.size(); ++r) {
    EXPECT_EQ(rises_[r + 1], 25) << "round " << r;
  }
  // No round leaves a window behind.
  ASSERT_GE(windowsAtPrompt_.size(), 2u);
  EXPECT_TRUE(std::all_of(windowsAtPrompt_.begin() + 1, windowsAtPrompt_.end(), [&](std::size_t n) {
    return n == windowsAtPrompt_[1];
  })) << ::testing::PrintToString(windowsAtPrompt_);
  // The five best, an equal score below the older one.
  std::stable_sort(registered.begin(), registered.end(), std::greater<>());
  registered.resize(std::min<std::size_t>(registered.size(), 5));
  std::vector<int> stored;
  for (int rank = 1; rank <= 5; ++rank) {
    const std::string record = score::GetHiScore(rank);
    if (!record.empty()) stored.push_back(std::stoi(record.substr(0, record.find(','))));
  }
  EXPECT_EQ(stored, registered);
  EXPECT_EQ(score::GetHiScore(6), "");
  std::printf("%zu rounds, %d hits, best %s\n", kRounds, totalHits,
              ::testing::PrintToString(registered).c_str());
}

}  // namespace
