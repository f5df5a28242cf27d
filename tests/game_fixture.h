#pragma once
// A fresh program on a fresh in-memory desktop, and a player who can hit moles.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "desktop/fake/fake_desktop.h"
#include "forms/pictures.h"
#include "game/keys.h"
#include "game/main_loop.h"
#include "runtime/form.h"
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "tests/temp_folder.h"

namespace testing_support {

namespace fs = std::filesystem;
using desktop::fake::FakeDesktop;

// The order in which the pseudo-random source deals the first moles.
inline constexpr int kFirstMoles[] = {7, 5, 5, 2, 3, 7, 0, 7, 8, 7};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.SetAppFolder(folder_.Path().string());
    desktop::SetPlatform(&fake_);
    game::ResetProgramForNewRun();
  }
  void TearDown() override {
    game::ResetProgramForNewRun();
    desktop::SetPlatform(nullptr);
  }

  // Runs the program from its start until it ends; the time it ended.
  std::uint32_t RunProgram() {
    try {
      game::Main();
    } catch (const desktop::fake::ProgramEnded& e) {
      ended_ = e;
      return e.atMs;
    }
  }

  fs::path IniPath() const { return folder_.Path() / "taskmole.ini"; }
  bool IniExists() const { return fs::exists(IniPath()); }
  std::string IniText() const {
    std::ifstream in(IniPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Nl() { return testing_support::kNewline; }
  // The score plate's label as the program set it, "" with no plate loaded (cheaper than
  // reading its pixels at every poll).
  static std::string PlateLabel() {
    for (runtime::Form* form : runtime::LoadedForms()) {
      if (form->Name() == "frmSCO") return form->Get<runtime::Label>("Label1").caption;
    }
    return {};
  }
  void WriteIni(const std::string& text) const {
    std::ofstream(IniPath(), std::ios::binary) << text;
  }

  // The time stamp the fake clock gives at a virtual time (it starts at 2024/05/06 07:08:09).
  static std::string StampAt(std::uint32_t ms) {
    const std::uint32_t t = 7 * 3600 + 8 * 60 + 9 + ms / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "2024/05/06 %02u:%02u:%02u", t / 3600, t / 60 % 60, t % 60);
    return buf;
  }

  // The times at which a window moved, and where to.
  std::vector<desktop::fake::WindowEvent> MovesOf(const std::string& name) const {
    std::vector<desktop::fake::WindowEvent> out;
    for (const auto& e : fake_.Events()) {
      if (e.name == name && e.kind == desktop::fake::WindowEvent::Moved) out.push_back(e);
    }
    return out;
  }

  // How often the mole rose from behind the bottom line in the events logged: once a mole.
  long MoleRises() const {
    long rises = 0;
    bool below = true, placed = true;
    for (const auto& e : fake_.Events()) {
      if (e.name != "frmBase") continue;
      // A window just loaded is placed where it was designed: that is no rise.
      if (e.kind == desktop::fake::WindowEvent::Created) placed = false;
      if (e.kind != desktop::fake::WindowEvent::Moved) continue;
      const bool nowBelow = e.rect.top >= Bottom();
      if (placed && below && !nowBelow) ++rises;
      below = nowBelow;
      placed = true;
    }
    return rises;
  }

  // The hole a mole window stands over, from where the digit bar lies.
  static int HoleOf(const desktop::fake::FakeWindow& mole) { return HoleAt(mole.rect.left); }
  static int HoleAt(int left) { return (left - HoleLeft(0)) / game::kHoleSpacingPx; }
  // The left edge of a mole over a hole; the digit bar (shape 2) lies centred on the screen.
  static int HoleLeft(int hole) {
    const int bar = desktop::Sys().Screen().widthPx / 2 - forms::ShapePicture(2).width / 2;
    return bar + game::kFirstHoleInsetPx + game::kHoleSpacingPx * hole;
  }

  // Bottom line of the usable area in pixels.
  static int Bottom() {
    return static_cast<int>(static_cast<float>(runtime::GetWorkAreaBottom()) /
                            runtime::TwipsPerPixelY());
  }

  // A player who taps the digit of every rising mole, once per mole, `reactMs` after it starts
  // to show, for the first `hits` moles; Enter at `enterMs`.
  void PlayRounds(int hits, std::uint32_t enterMs = 100, std::uint32_t reactMs = 60) {
    fake_.Tap(game::kVkReturn, enterMs);
    hitsLeft_ = hits;
    reactMs_ = reactMs;
    Watch();
  }

  // Runs fn once, at the first 5 ms poll at which pred holds.
  void WhenTrue(std::function<bool()> pred, std::function<void()> fn) {
    fake_.At(fake_.Ms() + 5, [this, pred = std::move(pred), fn = std::move(fn)]() mutable {
      if (pred()) {
        fn();
      } else {
        WhenTrue(std::move(pred), std::move(fn));
      }
    });
  }

  FakeDesktop fake_;
  TempFolder folder_;
  desktop::fake::ProgramEnded ended_;  // how RunProgram's run ended
  std::vector<int> tapped_;            // the digits the player tapped, in order

 private:
  void Watch() {
    fake_.At(fake_.Ms() + 5, [this] {
      const auto* mole = fake_.Find("frmBase");
      if (mole != nullptr && mole->visible) {
        const int top = mole->rect.top;
        if (top >= Bottom()) {
          armed_ = true;  // below the line: the next rise is a new mole
        } else if (armed_ && top < lastTop_ && hitsLeft_ > 0) {
          armed_ = false;
          --hitsLeft_;
          const int pos = HoleOf(*mole);
          tapped_.push_back(pos);
          fake_.Tap(game::kVkDigit0 + pos, fake_.Ms() + reactMs_);
        }
        lastTop_ = top;
      }
      Watch();
    });
  }
  bool armed_ = true;
  int lastTop_ = 1 << 30;
  int hitsLeft_ = 0;
  std::uint32_t reactMs_ = 60;
};

}  // namespace testing_support
