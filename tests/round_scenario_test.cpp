// Whole programs played from their start on the in-memory desktop.
#include <algorithm>
#include <functional>
#include <map>

#include "forms/forms.h"
#include "runtime/form.h"
#include "runtime/values.h"
#include "tests/game_fixture.h"

namespace {

using desktop::fake::MenuScript;
using desktop::fake::WindowEvent;
namespace fs = std::filesystem;
using testing_support::GameTest;
using testing_support::kFirstMoles;

constexpr const char* kMocked = "モグラに笑われますぞ！";

TEST_F(GameTest, PerfectRoundRanksFirstWithOneHundred) {
  PlayRounds(25);
  fake_.CloseBoxesAfter(500);
  fake_.Tap(game::kVkEscape, 60000);
  RunProgram();

  ASSERT_EQ(fake_.Boxes().size(), 1u);
  EXPECT_EQ(fake_.Boxes()[0].text,
            "1位にランクされました！！！\r\n\r\n今回の得点は 100 点でした。");
  EXPECT_EQ(fake_.Boxes()[0].title, "taskmole");
  EXPECT_EQ(IniText(), "[Data]" + Nl() + "HISCORE1=100,," + StampAt(fake_.Boxes()[0].ms) + Nl());
  // The moles came in the order the random source deals them, at 35-pixel steps.
  ASSERT_EQ(tapped_.size(), 25u);
  EXPECT_TRUE(std::equal(std::begin(kFirstMoles), std::end(kFirstMoles), tapped_.begin()));
  // The holders of the pictures and of the menu are never shown.
  for (const auto& e : fake_.Events()) {
    EXPECT_FALSE(e.kind == WindowEvent::Shown &&
                 (e.name == "frm_RGN_Picture" || e.name == "frmMenu"))
        << e.name;
  }
  EXPECT_TRUE(std::any_of(fake_.Events().begin(), fake_.Events().end(), [](auto& e) {
    return e.name == "frm_RGN_Picture" && e.kind == WindowEvent::Created;
  }));
}

struct ThresholdCase {
  int hits;
  std::string box;
  std::string score;  // "" when nothing is registered
};

class ScoreThreshold : public GameTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ScoreThreshold, DecidesBetweenMockeryAndRegistration) {
  const ThresholdCase& c = GetParam();
  PlayRounds(c.hits);
  fake_.Tap(game::kVkEscape, 60000);
  RunProgram();
  ASSERT_EQ(fake_.Boxes().size(), 1u);
  EXPECT_EQ(fake_.Boxes()[0].text, c.box);
  EXPECT_EQ(MoleRises(), 25);  // whatever the hits
  if (c.score.empty()) {
    EXPECT_FALSE(IniExists());
  } else {
    EXPECT_EQ(IniText(),
              "[Data]" + Nl() + "HISCORE1=" + c.score + ",," + StampAt(fake_.Boxes()[0].ms) + Nl());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hits, ScoreThreshold,
    ::testing::Values(
        ThresholdCase{0, kMocked, ""}, ThresholdCase{4, kMocked, ""},
        ThresholdCase{5, "1位にランクされました！！！\r\n\r\n今回の得点は 20 点でした。", "20"}),
    [](const ::testing::TestParamInfo<ThresholdCase>& info) {
      return std::to_string(info.param.hits) + "Hits";
    });

TEST_F(GameTest, ScoreThatDoesNotEnterTheTableGivesTheShortMessage) {
  std::string full = "[Data]\n";
  for (int i = 1; i <= 5; ++i)
    full += "HISCORE" + std::to_string(i) + "=100,,2020/01/01 00:00:00\n";
  WriteIni(full);
  PlayRounds(6);
  fake_.Tap(game::kVkEscape, 60000);
  RunProgram();
  ASSERT_EQ(fake_.Boxes().size(), 1u);
  EXPECT_EQ(fake_.Boxes()[0].text, "今回の得点は 24 点でした。");
  EXPECT_EQ(IniText(), full);
}

TEST_F(GameTest, ScorePlateCountsHitsFromZeroEveryRound) {
  // Every label each plate showed, in order: a new plate for every round.
  std::map<desktop::WindowId, std::vector<std::string>> shown;
  std::function<void()> watch = [&] {
    if (const auto* plate = fake_.Find("frmSCO"); plate != nullptr && plate->visible) {
      const std::string label = fake_.SeenWindow(plate->id).texts.at(0).text;
      auto& labels = shown[plate->id];
      if (labels.empty() || labels.back() != label) labels.push_back(label);
    }
    fake_.At(fake_.Ms() + 20, watch);
  };
  fake_.At(0, watch);
  PlayRounds(25 + 3);
  fake_.CloseBoxesAfter(300);
  fake_.Tap(game::kVkReturn, 50000);  // the second round
  fake_.Tap(game::kVkEscape, 100000);
  RunProgram();

  ASSERT_EQ(shown.size(), 2u);
  std::vector<std::string> full, three;
  for (int i = 0; i <= 25; ++i)
    full.push_back(runtime::Format000(i));
  for (int i = 0; i <= 3; ++i)
    three.push_back(runtime::Format000(i));
  EXPECT_EQ(shown.begin()->second, full);
  EXPECT_EQ(shown.rbegin()->second, three);
  ASSERT_EQ(fake_.Boxes().size(), 2u);
  EXPECT_EQ(fake_.Boxes()[1].text, kMocked);
}

TEST_F(GameTest, EscAtThePromptEndsWithEveryFormUnloaded) {
  fake_.Tap(game::kVkEscape, 500);
  const std::uint32_t end = RunProgram();
  EXPECT_GE(end, 500u);
  EXPECT_LT(end, 520u);
  EXPECT_EQ(ended_.status, 0);
  EXPECT_EQ(ended_.why, "");
  EXPECT_TRUE(runtime::LoadedForms().empty());
  EXPECT_EQ(fake_.Find("frmSCO"), nullptr);  // no round was started
  EXPECT_TRUE(fake_.Boxes().empty());
}

TEST_F(GameTest, EscWinsOverEnterAtThePrompt) {
  fake_.KeyDown(game::kVkReturn, 500);
  fake_.KeyDown(game::kVkEscape, 500);
  const std::uint32_t end = RunProgram();
  // The program ends at the poll that sees both, and no round begins: no plate, no mole.
  EXPECT_GE(end, 500u);
  EXPECT_LT(end, 520u);
  EXPECT_EQ(MovesOf("frmBase").size(), 0u);
  EXPECT_FALSE(std::any_of(fake_.Events().begin(), fake_.Events().end(),
                           [](const auto& e) { return e.name == "frmSCO"; }));
  EXPECT_TRUE(fake_.Boxes().empty());
}

TEST_F(GameTest, EscDuringARoundEndsAtTheNextPass) {
  fake_.Tap(game::kVkReturn, 100);
  fake_.Tap(game::kVkEscape, 1500, 5);  // a short tap while the first mole rises
  const std::uint32_t end = RunProgram();
  EXPECT_GE(end, 1500u);
  EXPECT_LE(end, 1520u);
  EXPECT_TRUE(runtime::LoadedForms().empty());
}

TEST_F(GameTest, EscDuringThePauseAfterAHitWaitsForThePause) {
  PlayRounds(1);
  WhenTrue([] { return game::HitCount == 1; },
           [&] { fake_.Tap(game::kVkEscape, fake_.Ms() + 300, 5); });
  const std::uint32_t end = RunProgram();
  // The hit picture's outline marks the start of the pause.
  std::vector<std::uint32_t> shaped;
  for (const auto& e : fake_.Events()) {
    if (e.name == "frmBase" && e.kind == WindowEvent::Shaped) shaped.push_back(e.ms);
  }
  ASSERT_EQ(shaped.size(), 2u);
  EXPECT_GE(end, shaped[1] + 1000);  // not before the pause is over
  EXPECT_LE(end, shaped[1] + 1000 + 20);
}

TEST_F(GameTest, EnterHeldIntoThePromptIsWaitedOut) {
  // No hits; the result box closes with an Enter that is then held for two seconds.
  fake_.Tap(game::kVkReturn, 100);
  fake_.CloseBoxesOnKey(game::kVkReturn);
  fake_.KeyDown(game::kVkReturn, 60000);
  fake_.KeyUp(game::kVkReturn, 62000);
  fake_.Tap(game::kVkReturn, 63000);
  fake_.Tap(game::kVkEscape, 64000);
  RunProgram();
  std::vector<std::uint32_t> balloonsGone;
  for (const auto& e : fake_.Events()) {
    if (e.name == "frmTalk" && e.kind == WindowEvent::Destroyed) balloonsGone.push_back(e.ms);
  }
  ASSERT_EQ(balloonsGone.size(), 2u);
  EXPECT_GE(balloonsGone[1], 63000u);
  EXPECT_LT(balloonsGone[1], 63020u);
}

TEST_F(GameTest, AHeldDigitHoldsTheGameWhenAMoleIsDue) {
  fake_.Tap(game::kVkReturn, 100);
  // Wrong for the first mole (7); held from while it sinks until 6 s.
  fake_.KeyDown(game::kVkNumpad0 + 9, 2000);
  fake_.KeyUp(game::kVkNumpad0 + 9, 6000);
  fake_.Tap(game::kVkEscape, 4000, 5);  // not seen while the game is held
  const std::uint32_t end = RunProgram();
  EXPECT_EQ(game::HitCount, 0);
  const auto moves = MovesOf("frmBase");
  // The second mole is placed below the line at its position, then nothing moves until 6 s.
  auto placed = std::find_if(moves.begin(), moves.end(), [](const WindowEvent& e) {
    return e.ms > 2000 && e.rect.left == HoleLeft(kFirstMoles[1]);
  });
  ASSERT_NE(placed, moves.end());
  EXPECT_LT(placed->ms, 6000u);
  EXPECT_EQ(placed->rect.top, Bottom());
  EXPECT_TRUE(std::next(placed) == moves.end() || std::next(placed)->ms >= 6000u);
  EXPECT_GE(end, 6000u);  // the Esc read only once the game goes on
  EXPECT_LE(end, 6030u);
}

// The tick count runs over the sign bit or wraps to zero during the start of the round.
class Pacing : public GameTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(Pacing, MolesRiseOnePixelAPassAndTheStartMoleSlidesEvery30Ms) {
  fake_.Tap(game::kVkReturn, 100);
  fake_.Tap(game::kVkEscape, 4000);
  fake_.SetStartTick(GetParam());
  RunProgram();
  const auto slide = MovesOf("frmMain");
  std::vector<WindowEvent> down;
  for (const auto& e : slide) {
    if (e.ms > 100 && e.rect.bottom - e.rect.top == 29) down.push_back(e);
  }
  // 30 steps, the first of them where the mole already stands.
  ASSERT_EQ(down.size(), 29u);
  for (std::size_t i = 1; i < down.size(); ++i) {
    EXPECT_EQ(down[i].ms - down[i - 1].ms, 30u);
    EXPECT_EQ(down[i].rect.top - down[i - 1].rect.top, 1);
  }
  EXPECT_EQ(down.back().rect.top, Bottom());
  std::vector<WindowEvent> rise;
  for (const auto& e : MovesOf("frmBase")) {
    if (e.rect.left == HoleLeft(kFirstMoles[0])) rise.push_back(e);
  }
  ASSERT_GT(rise.size(), 40u);
  for (std::size_t i = 2; i < 40; ++i)
    EXPECT_EQ(rise[i].ms - rise[i - 1].ms, 20u) << i;
  // It turns round as soon as its whole height is above the line.
  const auto top = std::min_element(rise.begin(), rise.end(),
                                    [](auto& a, auto& b) { return a.rect.top < b.rect.top; });
  EXPECT_EQ(top->rect.top, Bottom() - 29);
}

INSTANTIATE_TEST_SUITE_P(TickWrap, Pacing, ::testing::Values(0x7FFFFC00u, 0xFFFFFC00u));

// Where moving a window takes time (3 ms under Wine, say), the slide and the passes keep their
// pace: the time is part of each step, not added to it.
TEST_F(GameTest, SlowMovesDoNotSlowTheSlideNorThePasses) {
  fake_.SetMoveCostMs(3);
  fake_.Tap(game::kVkReturn, 100);
  fake_.Tap(game::kVkEscape, 4000);
  RunProgram();
  std::vector<std::uint32_t> slide;
  for (const auto& e : MovesOf("frmMain")) {
    if (e.ms > 100 && e.rect.bottom - e.rect.top == 29) slide.push_back(e.ms);
  }
  ASSERT_EQ(slide.size(), 29u);
  for (std::size_t i = 1; i < slide.size(); ++i)
    EXPECT_EQ(slide[i] - slide[i - 1], 30u) << i;
  std::vector<std::uint32_t> rise;
  for (const auto& e : MovesOf("frmBase")) {
    if (e.rect.left == HoleLeft(kFirstMoles[0])) rise.push_back(e.ms);
  }
  ASSERT_GT(rise.size(), 40u);
  for (std::size_t i = 2; i < 40; ++i)
    EXPECT_EQ(rise[i] - rise[i - 1], 20u) << i;
}

// A short tap of the first mole's digit at a given time from the pass in which it reaches full
// height: read in that very pass it still hits; after it, while the mole sinks, it does not.
class LastChance : public GameTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(LastChance, OnlyARisingMoleCanBeHit) {
  const auto [offsetMs, hits] = GetParam();
  fake_.Tap(game::kVkReturn, 100);
  fake_.Tap(game::kVkEscape, 5000);
  WhenTrue(
      [&] {
        const auto* mole = fake_.Find("frmBase");
        return mole != nullptr && mole->rect.top == Bottom() - 1;
      },
      [&] {
        // The first rising pass lies at most 5 ms back; the turning pass comes 28 passes later.
        std::uint32_t firstRise = 0;
        for (const auto& e : MovesOf("frmBase")) {
          if (e.rect.top == Bottom() - 1) firstRise = e.ms;
        }
        const std::uint32_t turn = firstRise + 28 * 20;
        fake_.Tap(game::kVkDigit0 + kFirstMoles[0], turn + offsetMs, 2);
      });
  RunProgram();
  EXPECT_EQ(game::HitCount, hits);
  const auto moves = MovesOf("frmBase");
  const bool turnedAtFullHeight =
      std::any_of(moves.begin(), moves.end(), [&](auto& e) { return e.rect.top == Bottom() - 29; });
  EXPECT_TRUE(turnedAtFullHeight);
}

INSTANTIATE_TEST_SUITE_P(Tap, LastChance,
                         ::testing::Values(std::pair{-3, 1}, std::pair{-23, 1}, std::pair{10, 0},
                                           std::pair{200, 0}));

TEST_F(GameTest, RightClickDuringARoundHoldsTheRoundWhileTheMenuIsOpen) {
  fake_.Tap(game::kVkReturn, 100);
  fake_.RightClickOn("frmMain", 3000);
  fake_.ScriptMenu(MenuScript{false, 0, 2000});
  fake_.Tap(game::kVkEscape, 8000);
  RunProgram();
  ASSERT_EQ(fake_.Menus().size(), 1u);
  EXPECT_EQ(fake_.Menus()[0].owner, "frmMain");
  EXPECT_EQ(fake_.Menus()[0].captions,
            (std::vector<std::string>{"ハイスコア", "-", "バージョン情報", "-", "終了"}));
  const std::uint32_t opened = fake_.Menus()[0].ms;
  EXPECT_GE(opened, 3000u);
  EXPECT_LE(opened, 3020u);
  for (const auto& e : MovesOf("frmBase")) {
    EXPECT_FALSE(e.ms > opened && e.ms < opened + 2000) << e.ms;
  }
}

TEST_F(GameTest, QuitFromTheMenuEndsWithoutTouchingTheIniFile) {
  const std::string table = "; kept as it is\n[Data]\nHISCORE1=40,,2020/01/01 00:00:00\n";
  WriteIni(table);
  const auto stamp = fs::last_write_time(IniPath());
  fake_.RightClickOn("frmMain", 500);
  fake_.ScriptMenu(MenuScript{true, forms::kMenuEnd, 100});
  const std::uint32_t end = RunProgram();
  EXPECT_GE(end, 600u);
  EXPECT_LT(end, 620u);
  // Every form but the menu's host went before the end.
  ASSERT_EQ(runtime::LoadedForms().size(), 1u);
  EXPECT_EQ(runtime::LoadedForms()[0]->Name(), "frmMenu");
  EXPECT_EQ(IniText(), table);
  EXPECT_EQ(fs::last_write_time(IniPath()), stamp);
  EXPECT_TRUE(fake_.Boxes().empty());
}

TEST_F(GameTest, FailedRegionEndsWithItsMessageAndNoUnloadHandler) {
  // The menu's host is loaded: its unload would end the program through its own handler.
  fake_.RightClickOn("frmMain", 500);
  fake_.Tap(game::kVkReturn, 1000);
  // Six hand-overs dress the prompt (the mole, four balloon pieces, the balloon's body); the
  // digit bar's is refused.
  fake_.FailRegionsAfter(6);
  RunProgram();
  ASSERT_EQ(fake_.Boxes().size(), 1u);
  EXPECT_EQ(fake_.Boxes()[0].text, "It failed in plastic surgery of a window.");
  EXPECT_EQ(fake_.Boxes()[0].title, "taskmole");
  // A failure, and said so to whoever started the program.
  EXPECT_EQ(ended_.status, 1);
  EXPECT_EQ(ended_.why, "It failed in plastic surgery of a window.");
  const auto& loaded = runtime::LoadedForms();
  auto isLoaded = [&](const std::string& name) {
    return std::any_of(loaded.begin(), loaded.end(), [&](auto* f) { return f->Name() == name; });
  };
  EXPECT_TRUE(isLoaded("frmMenu"));
  EXPECT_TRUE(isLoaded("frmMain"));
}

// Screens of other densities: there a pixel is not a whole number of twips, or the runtime
// places a window to a coarser step than the game moves it, and a mole may never meet its
// turning point or the bottom line exactly. Each mole still rises, turns and sinks, and the
// round ends with its box.
struct DensityCase {
  float twipsPerPixel;
  int hits;
};

class RoundAtDensity : public GameTest, public ::testing::WithParamInterface<DensityCase> {
 protected:
  // The phases each mole went through (by the moles left when it came), polled between passes;
  // the player taps the digit of each of the first `hitsLeft_` moles as it is placed.
  void WatchPhases() {
    fake_.At(fake_.Ms() + 5, [this] {
      if (game::GameState == "game" && game::MolePhase != 0) {
        std::vector<std::int32_t>& seen = phases_[game::MolesLeft];
        if (seen.empty() && hitsLeft_ > 0) {
          --hitsLeft_;
          fake_.Tap(game::kVkDigit0 + game::MolePos, fake_.Ms() + 1);
        }
        if (seen.empty() || seen.back() != game::MolePhase) seen.push_back(game::MolePhase);
      }
      WatchPhases();
    });
  }
  std::map<std::int32_t, std::vector<std::int32_t>> phases_;
  int hitsLeft_ = 0;
};

TEST_P(RoundAtDensity, EveryMoleTurnsAndSinksAndTheRoundEnds) {
  const DensityCase& c = GetParam();
  fake_.SetScreen(1024, 768, c.twipsPerPixel);
  fake_.SetTimeLimit(10 * 60 * 1000);  // a round that hangs fails here, not in ten minutes more
  fake_.CloseBoxesAfter(500);
  hitsLeft_ = c.hits;
  fake_.Tap(game::kVkReturn, 100);
  WatchPhases();
  // Esc once the box has gone: the program is back at the prompt.
  WhenTrue([this] { return !fake_.Boxes().empty() && game::GameState == "minit"; },
           [this] { fake_.Tap(game::kVkEscape, fake_.Ms() + 100); });
  RunProgram();

  ASSERT_EQ(fake_.Boxes().size(), 1u) << "the round did not end";
  EXPECT_EQ(
      fake_.Boxes()[0].text,
      c.hits == 25 ? "1位にランクされました！！！\r\n\r\n今回の得点は 100 点でした。" : kMocked);
  EXPECT_LT(fake_.Boxes()[0].ms, 120000u) << "a round of 25 moles lasts well under two minutes";
  // 25 moles, each risen, then hit or turned round and sunk.
  ASSERT_EQ(phases_.size(), 25u);
  for (const auto& [left, seen] : phases_) {
    if (c.hits == 0) {
      EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2})) << "the mole with " << left << " to come";
    } else {  // hit as it rose, or in the pass it turned
      ASSERT_FALSE(seen.empty());
      EXPECT_EQ(seen.front(), 1) << "the mole with " << left << " to come";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, RoundAtDensity,
                         ::testing::Values(DensityCase{10.0f, 0}, DensityCase{10.0f, 25},
                                           DensityCase{7.5f, 0}, DensityCase{7.5f, 25},
                                           DensityCase{10.4f, 0}, DensityCase{15.0f, 0}),
                         [](const ::testing::TestParamInfo<DensityCase>& info) {
                           std::string name =
                               std::to_string(static_cast<int>(info.param.twipsPerPixel * 10)) +
                               "TenthsTwips" + std::to_string(info.param.hits) + "Hits";
                           return name;
                         });

}  // namespace
