// Screen geometry, waits and the unloading of forms.
#include <gtest/gtest.h>

#include <optional>

#include "forms/forms.h"
#include "runtime/form.h"
#include "runtime/services.h"
#include "tests/game_fixture.h"

namespace {

using testing_support::GameTest;

struct BottomCase {
  std::optional<int> usableBottom;  // nullopt: the system does not say
  int screenHeight;
  float twipsPerPixel;
  int expected;
};

TEST_F(GameTest, WorkAreaBottomNeverLiesBelowTheScreen) {
  const BottomCase cases[] = {
      {738, 768, 15, 11070},           // a 30-pixel taskbar
      {768, 768, 15, 11520},           // no taskbar
      {798, 768, 15, 11520},           // a usable area larger than the screen
      {738, 768, 12, 8856},            //
      {std::nullopt, 768, 15, 11520},  // the screen's bottom
  };
  for (const BottomCase& c : cases) {
    fake_.SetScreen(1024, c.screenHeight, c.twipsPerPixel);
    fake_.SetUsableArea(c.usableBottom ? std::optional(desktop::Rect{0, 0, 1024, *c.usableBottom})
                                       : std::nullopt);
    EXPECT_EQ(desktop::GetWorkAreaBottom(), c.expected) << c.usableBottom.value_or(-1);
  }
}

TEST_F(GameTest, PixelsToTwipsRoundsTheProduct) {
  EXPECT_EQ(desktop::PixelsToTwipsX(0), 0);
  EXPECT_EQ(desktop::PixelsToTwipsY(0), 0);
  EXPECT_EQ(desktop::PixelsToTwipsX(35), 525);
  fake_.SetScreen(1024, 768, 12.5f);
  EXPECT_EQ(desktop::PixelsToTwipsX(1), 12);  // 12.5 rounds to even
  EXPECT_EQ(desktop::PixelsToTwipsY(3), 38);  // 37.5 rounds to even
}

TEST_F(GameTest, WaitLetsPendingEventsRunFirstEvenForZero) {
  int presses = 0;
  forms::frmBase().Show();
  forms::frmBase().onMouseDown = [&](int, int, float, float) { ++presses; };
  const auto& r = fake_.Find("frmBase")->rect;
  fake_.Click(1, r.left + 1, r.top + 1, 0);
  desktop::WaitMs(0);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(fake_.Ms(), 0u);
  desktop::WaitMs(250);
  EXPECT_EQ(fake_.Ms(), 250u);
}

TEST_F(GameTest, UnloadFormsExceptKeepsOnlyTheNamedForm) {
  forms::frmMain();
  forms::frmBase();
  forms::frmTalk();
  desktop::UnloadFormsExcept("frmBase");
  ASSERT_EQ(desktop::LoadedForms().size(), 1u);
  EXPECT_EQ(desktop::LoadedForms()[0]->Name(), "frmBase");
  desktop::UnloadFormsExcept("");
  EXPECT_TRUE(desktop::LoadedForms().empty());
  EXPECT_TRUE(fake_.LiveWindows().empty());
}

TEST_F(GameTest, UnloadingTheMenuHostEndsTheProgramAfterTheOthers) {
  forms::frmMain();
  forms::frmMenu();
  forms::frmTalk();
  EXPECT_THROW(desktop::UnloadFormsExcept(""), desktop::fake::ProgramEnded);
  // The host's own handler unloaded every other form, then ended at once.
  ASSERT_EQ(desktop::LoadedForms().size(), 1u);
  EXPECT_EQ(desktop::LoadedForms()[0]->Name(), "frmMenu");
}

TEST_F(GameTest, AReferenceAfterUnloadingLoadsTheDesignAfresh) {
  forms::frmSCO_Label1().SetCaption("017");
  forms::frmSCO().Move(3000, 4000);
  desktop::Unload(forms::frmSCO());
  EXPECT_EQ(forms::frmSCO_Label1().caption, "000");
  EXPECT_EQ(forms::frmSCO().Left(), 0);
}

}  // namespace
