// Screen geometry, waits and the unloading of forms.
#include <gtest/gtest.h>

#include <optional>

#include "desktop/outline.h"
#include "forms/forms.h"
#include "forms/pictures.h"
#include "runtime/form.h"
#include "runtime/services.h"
#include "tests/game_fixture.h"

namespace {

using testing_support::GameTest;

// One desktop layout and the bottom line it must give. The expected value is in twips, the pixel
// row times twipsPerPixel: row 738 at 15 gives 11070, the full height of 768 gives 11520.
struct BottomCase {
  std::optional<desktop::Rect> usable;  // nullopt: the system does not say
  int screenHeight;
  float twipsPerPixel;
  int expected;
  const char* what;
};

// The usable area counts only where it leaves room for the start mole's 29 rows and covers the
// digit bar's columns. The bar is 334 pixels wide and centred on 1024, so it runs from 512 - 167 =
// 345 to 679; an area that misses one of these columns falls back to the screen's bottom. The
// cases sit in pairs on either side of each limit.
TEST_F(GameTest, WorkAreaBottomIsTheScreenBottomWhereTheAreaCannotHoldTheGame) {
  using desktop::Rect;
  const BottomCase cases[] = {
      {Rect{0, 0, 1024, 738}, 768, 15, 11070, "a 30-pixel taskbar"},
      {Rect{0, 0, 1024, 768}, 768, 15, 11520, "no taskbar"},
      {Rect{0, 0, 1024, 798}, 768, 15, 11520, "a usable area larger than the screen"},
      {Rect{0, 0, 1024, 738}, 768, 12, 8856, "12 twips a pixel"},
      {std::nullopt, 768, 15, 11520, "the system does not say"},
      {Rect{0, 0, 0, 0}, 768, 15, 11520, "an empty work area"},
      {Rect{0, 0, 1024, 10}, 768, 15, 11520, "10 pixels high, at the top"},
      {Rect{0, 700, 1024, 728}, 768, 15, 11520, "one pixel lower than the start mole"},
      {Rect{0, 700, 1024, 729}, 768, 15, 10935, "just the start mole's height"},
      {Rect{0, -800, 1024, -10}, 768, 15, 11520, "above the screen"},
      {Rect{0, 768, 1024, 1000}, 768, 15, 11520, "below the screen"},
      {Rect{0, 0, 1, 738}, 768, 15, 11520, "1 pixel wide"},
      {Rect{500, 0, 540, 738}, 768, 15, 11520, "40 pixels wide"},
      {Rect{345, 0, 678, 738}, 768, 15, 11520, "narrower than the digit bar"},
      {Rect{345, 0, 679, 738}, 768, 15, 11070, "just the digit bar's columns"},
      {Rect{0, 0, 334, 738}, 768, 15, 11520, "as wide as the digit bar, away from it"},
  };
  for (const BottomCase& c : cases) {
    // Both settings are replaced in each pass, since all the cases share one desktop and an area
    // left from the case before would decide the next.
    fake_.SetScreen(1024, c.screenHeight, c.twipsPerPixel);
    fake_.SetUsableArea(c.usable);
    EXPECT_EQ(runtime::GetWorkAreaBottom(), c.expected) << c.what;
  }
}

TEST_F(GameTest, StartMoleIsSeenOnAnEmptyWorkArea) {
  // The work area rule uses these constants, not the pictures, so the two must agree or the limits
  // would be wrong for what is drawn.
  ASSERT_EQ(forms::ShapePicture(0).height, desktop::kStartMoleHeightPx);
  ASSERT_EQ(forms::ShapePicture(2).width, desktop::kDigitBarWidthPx);
  fake_.SetUsableArea(desktop::Rect{0, 0, 0, 0});
  std::optional<desktop::Rect> seen;
  bool outlined = false;
  // Looks while the prompt is still up, before the Esc at 2000 ms, and copies what it sees because
  // the window is gone once the program has ended.
  fake_.At(1500, [&] {
    const auto* mole = fake_.Find("frmMain");
    if (mole == nullptr) return;
    seen = mole->rect;
    outlined = mole->region && !mole->region->Rects().empty();
  });
  fake_.Tap(game::kVkEscape, 2000);
  RunProgram();
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->top, 768 - desktop::kStartMoleHeightPx);
  EXPECT_EQ(seen->bottom, 768);
  EXPECT_TRUE(outlined) << "the outline must not be cut to the empty area";
}

TEST_F(GameTest, PixelsToTwipsRoundsTheProduct) {
  EXPECT_EQ(runtime::PixelsToTwipsX(0), 0);
  EXPECT_EQ(runtime::PixelsToTwipsY(0), 0);
  EXPECT_EQ(runtime::PixelsToTwipsX(35), 525);
  // A fractional scale shows that the product is rounded, not the factor: 3 * 12.5 = 37.5 gives
  // 38, where a factor first rounded to 12 would give 36.
  fake_.SetScreen(1024, 768, 12.5f);
  EXPECT_EQ(runtime::PixelsToTwipsX(1), 12);  // 12.5 rounds to even
  EXPECT_EQ(runtime::PixelsToTwipsY(3), 38);  // 37.5 rounds to even
}

TEST_F(GameTest, WaitLetsPendingEventsRunFirstEvenForZero) {
  int presses = 0;
  forms::frmBase().Show();
  forms::frmBase().onMouseDown = [&](int, int, float, float) { ++presses; };
  const auto& r = fake_.Find("frmBase")->rect;
  // Due at 0 ms, so the press is already pending when the zero wait begins, and the clock need not
  // move to deliver it.
  fake_.Click(1, r.left + 1, r.top + 1, 0);
  runtime::WaitMs(0);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(fake_.Ms(), 0u);
  runtime::WaitMs(250);
  EXPECT_EQ(fake_.Ms(), 250u);
}

TEST_F(GameTest, UnloadFormsExceptKeepsOnlyTheNamedForm) {
  forms::frmMain();
  forms::frmBase();
  forms::frmTalk();
  runtime::UnloadFormsExcept("frmBase");
  ASSERT_EQ(runtime::LoadedForms().size(), 1u);
  EXPECT_EQ(runtime::LoadedForms()[0]->Name(), "frmBase");
  runtime::UnloadFormsExcept("");
  EXPECT_TRUE(runtime::LoadedForms().empty());
  EXPECT_TRUE(fake_.LiveWindows().empty());
}

TEST_F(GameTest, UnloadingTheMenuHostEndsTheProgramAfterTheOthers) {
  forms::frmMain();
  // Loaded between the other two, so a walk through the forms from either end reaches the host
  // while another form is still loaded.
  forms::frmMenu();
  forms::frmTalk();
  EXPECT_THROW(runtime::UnloadFormsExcept(""), desktop::fake::ProgramEnded);
  // The host's own handler unloaded every other form, then ended at once.
  ASSERT_EQ(runtime::LoadedForms().size(), 1u);
  // The end of the program is an exception here; it leaves the host's unload halfway, which is why
  // the host is still listed.
  EXPECT_EQ(runtime::LoadedForms()[0]->Name(), "frmMenu");
}

TEST_F(GameTest, AReferenceAfterUnloadingLoadsTheDesignAfresh) {
  forms::frmSCO_Label1().SetCaption("017");
  forms::frmSCO().Move(3000, 4000);
  runtime::Unload(forms::frmSCO());
  // Naming the label alone is enough to load its form again, with the caption of the design.
  EXPECT_EQ(forms::frmSCO_Label1().caption, "000");
  EXPECT_EQ(forms::frmSCO().Left(), 0);
}

}  // namespace
