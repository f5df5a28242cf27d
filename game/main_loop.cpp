#include "game/main_loop.h"

#include <algorithm>
#include <cstdint>

#include "desktop/pass_trace.h"
#include "desktop/trace.h"
#include "desktop/window_rules.h"
#include "forms/forms.h"
#include "game/keys.h"
#include "runtime/modal_keys.h"
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "runtime/twips.h"
#include "runtime/values.h"
#include "score/hiscore.h"
#include "shape/region_tables.h"
#include "shape/shaping.h"
#include "shape/talk_balloon.h"
#include "texts/player_texts.h"

namespace game {

std::string GameState;
std::int32_t MolePos = 0;
std::int32_t MolePhase = 0;
std::int32_t MolesLeft = 0;
std::int32_t HitCount = 0;

namespace {

using forms::frmBase;
using forms::frmMain;
using forms::frmSCO;
using forms::frmTalk;
using runtime::GetWorkAreaBottom;
using runtime::PixelsToTwipsX;
using runtime::PixelsToTwipsY;

constexpr std::uint32_t kPassMs = 20;
constexpr std::uint32_t kSlideStepMs = 30;
constexpr std::int32_t kMolesARound = 25;
constexpr float kHoles = 10;                  // on the digit bar, one a digit
constexpr std::int32_t kLeastHitsScored = 5;  // fewer, and the moles laugh at the player
constexpr std::int32_t kPointsAHit = 4;
constexpr double kHitShownMs = 1000;  // how long a hit mole stays up, showing it was hit

float Centred(float width) {
  return static_cast<float>(
      runtime::IntDiv(static_cast<double>(runtime::ScreenWidthTwips() - width), 2));
}

[[noreturn]] void Quit() {
  runtime::UnloadFormsExcept("");
  runtime::End();
}

// Nothing goes on while any digit key is held.
void WaitForDigitsReleased() {
  while (ReadNumberKey() != -1)
    runtime::IdleTurn();
}

void StartPrompt() {
  shape::RGN_ShowShape(0, frmMain(), true);
  std::int32_t bottom = GetWorkAreaBottom();
  frmMain().Move(Centred(frmMain().Width()), static_cast<float>(bottom) - frmMain().Height());
  frmMain().Show();
  const float anchorX = frmMain().Left() + frmMain().Width();
  shape::MakeRGNTalkWindow(frmTalk(), texts::Texts().prompt, anchorX, frmMain().Top(), 0);
  // A panel that comes or changes while the prompt shows (a desktop still starting) moves the
  // bottom line: the mole and its balloon follow it rather than stand behind the panel.
  const auto follow = [&bottom] {
    const std::int32_t now = GetWorkAreaBottom();
    if (now == bottom) return;
    const auto by = static_cast<float>(now - bottom);
    frmMain().SetTop(frmMain().Top() + by);
    frmTalk().SetTop(frmTalk().Top() + by);
    bottom = now;
  };
  // An Enter still held, from closing the result box for one, is waited out.
  while (IsEnterDown() == -1) {
    runtime::IdleTurn();
    follow();
  }
  for (;;) {
    if (IsEscDown() == -1) Quit();
    if (IsEnterDown() == -1) break;
    runtime::IdleTurn();
    follow();
  }
  runtime::Unload(frmTalk());
  GameState = "init";
}

void StartRound() {
  // The start mole slides down out of sight, one pixel every 30 ms.
  // At least a twip, so that the slide ends on a screen of less than a twip a pixel.
  const double step = std::max(1, PixelsToTwipsY(1));
  const double end = GetWorkAreaBottom();
  const double start = end - static_cast<double>(frmMain().Height());
  // Each step ends 30 ms after the one before, however long moving the window took; after a
  // hold-up (a menu open meanwhile) 30 ms after now, so that the slide does not rush.
  std::uint32_t due = static_cast<std::uint32_t>(runtime::GetTick());
  for (double v = start; v <= end; v += step) {
    frmMain().SetTop(static_cast<float>(v));
    const std::uint32_t now = static_cast<std::uint32_t>(runtime::GetTick());
    if (static_cast<std::int32_t>(now - due) > static_cast<std::int32_t>(kSlideStepMs)) due = now;
    due += kSlideStepMs;
    runtime::WaitUntilTick(due);
  }
  shape::RGN_ShowShape(2, frmMain(), false);
  shape::RGN_ShowShape(3, frmSCO(), true);
  frmMain().SetBackColor(desktop::Rgb(0, 255, 0));
  frmMain().Move(Centred(frmMain().Width()),
                 static_cast<float>(GetWorkAreaBottom()) - frmMain().Height());
  frmSCO().Move(Centred(frmSCO().Width()), static_cast<float>(GetWorkAreaBottom()) -
                                               frmMain().Height() - 2 * frmSCO().Height());
  frmSCO().Show();
  // NewMole counts a mole off before it rises, and ends the round when none is left.
  MolesLeft = kMolesARound + 1;
  HitCount = 0;
  GameState = "game";
  MolePhase = 0;
}

void NewMole() {
  MolesLeft = MolesLeft - 1;
  if (MolesLeft > 0) {
    MolePos = static_cast<std::int32_t>(runtime::Rnd() * kHoles);
    MolePhase = 1;
    shape::RGN_ShowShape(0, frmBase(), true);
    const std::int32_t offset = PixelsToTwipsX(kHoleSpacingPx) * MolePos;
    const double left =
        static_cast<double>(frmMain().Left()) + PixelsToTwipsX(kFirstHoleInsetPx) + offset;
    frmBase().Move(static_cast<float>(left), static_cast<float>(GetWorkAreaBottom()));
    frmBase().Show();
  } else {
    GameState = "over";
  }
  WaitForDigitsReleased();
}

void RisingMole() {
  const float before = frmBase().Top();
  frmBase().SetTop(before - static_cast<float>(PixelsToTwipsY(1)));
  const float fullHeight = static_cast<float>(static_cast<double>(GetWorkAreaBottom()) -
                                              static_cast<double>(frmBase().Height()));
  // On a screen whose pixel is not a whole number of twips the window may be placed back where
  // it was: a mole that no longer rises has risen as far as it can, and turns.
  if (fullHeight >= frmBase().Top() || frmBase().Top() >= before) MolePhase = 2;
  // Tested in every rising pass, the one that just turned round included.
  if (ReadNumberKey() == MolePos) {
    HitCount = HitCount + 1;
    forms::frmSCO_Label1().SetCaption(runtime::Format000(HitCount));
    shape::RGN_ShowShape(1, frmBase(), true);
    frmBase().SetTop(static_cast<float>(GetWorkAreaBottom()) - frmBase().Height());
    runtime::WaitMs(kHitShownMs);
    WaitForDigitsReleased();
    frmBase().SetTop(static_cast<float>(GetWorkAreaBottom()));
    MolePhase = 0;
  }
}

void SinkingMole() {
  const float before = frmBase().Top();
  frmBase().SetTop(before + static_cast<float>(PixelsToTwipsY(1)));
  // Likewise a mole that no longer sinks is as low as it goes: it is gone.
  const float now = frmBase().Top();
  if (now >= static_cast<float>(GetWorkAreaBottom()) || now <= before) MolePhase = 0;
}

void RoundStep() {
  if (IsEscDown() == -1) Quit();
  switch (MolePhase) {
    case 0:
      NewMole();
      break;
    case 1:
      RisingMole();
      break;
    case 2:
      SinkingMole();
      break;
    default:
      break;
  }
  runtime::DoEvents();
}

void Result() {
  std::string message;
  if (HitCount >= kLeastHitsScored) {
    const std::string points = runtime::DecimalText(HitCount * kPointsAHit);
    const score::Registration entered = [&] {
      // The save may wait for another copy's lock, and the game listens to nothing meanwhile:
      // what the player pressed or clicked then reaches no one, neither the prompt after the
      // box nor a window of the game.
      runtime::ModalKeyScope keys;
      const desktop::ModalScope deaf(desktop::ModalScope::kNoWindow);
      desktop::Trace("save", "begins");
      const score::Registration r = score::RegisterResult(points, "", score::RANK_HIGHER_FIRST);
      runtime::DoEvents();
      return r;
    }();
    const std::string scoreLine = texts::Fill(texts::Texts().score, {points});
    if (*entered.why != '\0') desktop::Trace("save", std::string("refused: ") + entered.why);
    if (entered.rank != 0) {
      message = texts::Fill(texts::Texts().ranked, {runtime::DecimalText(entered.rank)}) +
                std::string(texts::kParagraphBreak) + scoreLine;
    } else if (entered.refusedRank != 0) {
      // A score that would have ranked but is not kept is not left to look like a poor one.
      message =
          scoreLine + std::string(texts::kParagraphBreak) + std::string(texts::Texts().notSaved);
    } else {
      message = scoreLine;
    }
  } else {
    message = texts::Texts().laughedAt;
  }
  runtime::MsgBox(message);
  runtime::Unload(frmSCO());
  GameState = "minit";
}

}  // namespace

void Main() {
  GameState = "minit";
  for (;;) {
    desktop::PassBegins();
    const std::int32_t t0 = runtime::GetTick();
    if (GameState == "minit") {
      StartPrompt();
    } else if (GameState == "init") {
      StartRound();
    } else if (GameState == "game") {
      RoundStep();
    } else if (GameState == "over") {
      Result();
    }
    // Unsigned, so that the wrap of the tick count neither fails nor stretches a pass. The pass
    // ends 20 ms after it began, the events let run at its end included.
    const std::uint32_t start = static_cast<std::uint32_t>(t0);
    const std::uint32_t elapsed = static_cast<std::uint32_t>(runtime::GetTick()) - start;
    desktop::PassDone(start);
    if (elapsed < kPassMs) runtime::WaitUntilTick(start + kPassMs);
  }
}

void ResetProgramForNewRun() {
  GameState.clear();
  MolePos = MolePhase = MolesLeft = HitCount = 0;
  shape::ResetRegionTables();
  forms::ResetFormsForNewRun();
  runtime::ResetRnd();
  runtime::ResetModalKeys();
}

}  // namespace game
