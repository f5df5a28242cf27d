// The window rules the runtime keeps for every desktop: outlines cut to the usable area while a
// window moves, and input held back while a box is open.
#include "desktop/window_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "desktop/fake/fake_desktop.h"
#include "runtime/form.h"
#include "runtime/runtime.h"

namespace desktop {
namespace {

using fake::FakeDesktop;
using fake::WindowEvent;
using runtime::BorderStyle;
using runtime::DoEvents;
using runtime::Form;
using runtime::FormDesign;
using runtime::MsgBox;

// A 30 x 29 pixel borderless form over a usable area that ends at 738, as above a panel.
constexpr Rect kArea{0, 0, 1024, 738};
constexpr float kTwips = 15.0f;

class WindowRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.SetUsableArea(kArea);
    SetPlatform(&fake_);
  }
  void TearDown() override {
    form_.DiscardForReset();
    SetPlatform(nullptr);
  }
  const fake::FakeWindow& Native() const { return *fake_.Find("frmRule"); }
  std::vector<WindowEvent::Kind> KindsSince(std::size_t from) const {
    std::vector<WindowEvent::Kind> kinds;
    for (std::size_t i = from; i < fake_.Events().size(); ++i)
      kinds.push_back(fake_.Events()[i].kind);
    return kinds;
  }

  FakeDesktop fake_;
  Form form_{"frmRule", [](Form&, FormDesign& d) {
               d.borderStyle = BorderStyle::None;
               d.clientWidth = 30 * kTwips;
               d.clientHeight = 29 * kTwips;
             }};
};

TEST_F(WindowRulesTest, TheOutlineHandedOverStopsAtTheBottomLine) {
  const Region shape = Region::FromRects(std::vector<Rect>{{0, 0, 30, 14}, {5, 14, 25, 29}});
  form_.Ensure().Move(497 * kTwips, 100 * kTwips);
  form_.Show();
  ASSERT_TRUE(form_.SetWindowRgn(shape));
  EXPECT_EQ(Native().region, shape);  // inside: untouched

  // Half below the line: the window keeps its region, the desktop is handed the part above.
  std::size_t from = fake_.Events().size();
  form_.Move(497 * kTwips, 724 * kTwips);
  EXPECT_EQ(form_.WindowRgn(), shape);
  EXPECT_EQ(Native().region, shape.Intersect(Rect{0, 0, 30, 14}));
  // Cut for both places before it moves, so no moment shows a row below the line.
  EXPECT_EQ(KindsSince(from), (std::vector{WindowEvent::Shaped, WindowEvent::Moved}));

  // Back inside: the whole region again, handed over once the window is there.
  from = fake_.Events().size();
  form_.Move(497 * kTwips, 600 * kTwips);
  EXPECT_EQ(Native().region, shape);
  EXPECT_EQ(KindsSince(from), (std::vector{WindowEvent::Moved, WindowEvent::Shaped}));

  // What the desktop has already is not handed over again.
  from = fake_.Events().size();
  ASSERT_TRUE(form_.SetWindowRgn(shape));
  form_.Move(400 * kTwips, 600 * kTwips);
  EXPECT_EQ(KindsSince(from), (std::vector{WindowEvent::Moved}));
}

TEST_F(WindowRulesTest, AChangedUsableAreaCutsTheOutlinesAfresh) {
  form_.Ensure().Move(497 * kTwips, 700 * kTwips);
  form_.Show();
  EXPECT_EQ(Native().region, std::nullopt);  // a plain window, wholly inside
  fake_.SetUsableArea(Rect{0, 0, 1024, 710});
  UsableAreaChanged();
  EXPECT_EQ(Native().region, Region::FromRect(Rect{0, 0, 30, 10}));
  fake_.SetUsableArea(std::nullopt);  // the system no longer says: nothing is cut
  UsableAreaChanged();
  EXPECT_EQ(Native().region, std::nullopt);
}

TEST_F(WindowRulesTest, AnOpenBoxTakesAllInput) {
  int clicks = 0;
  form_.Ensure().Move(100 * kTwips, 100 * kTwips);
  form_.onMouseDown = [&](int, int, float, float) { ++clicks; };
  form_.Show();
  fake_.Click(1, 110, 110, 0);
  DoEvents();
  ASSERT_EQ(clicks, 1);
  fake_.Click(1, 110, 110, 100);  // while the box is open
  fake_.CloseBoxesAfter(300);
  MsgBox("text");
  fake_.Click(1, 110, 110, fake_.Ms() + 10);
  fake_.Sleep(20);
  DoEvents();
  EXPECT_EQ(clicks, 2);  // the first and the last
}

}  // namespace
}  // namespace desktop
