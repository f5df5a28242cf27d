#include "desktop/monitor_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace desktop {
namespace {

// Two monitors side by side on a 2304 x 1024 screen: 1280 x 800 on the left, 1024 x 768 on the
// right, at the top or lowered to the screen's bottom.
constexpr int kW = 2304, kH = 1024;
constexpr Rect kLeft{0, 0, 1280, 800};
constexpr Rect kRightTop{1280, 0, 2304, 768};
constexpr Rect kRightLow{1280, 256, 2304, 1024};

// A panel `height` high along the bottom of `monitor`, reserving from the screen's bottom edge.
Strut BottomPanel(const Rect& monitor, int height) {
  Strut s;
  s.bottom = kH - (monitor.bottom - height);
  s.bottomStartX = monitor.left;
  s.bottomEndX = monitor.right - 1;
  return s;
}

TEST(MonitorAreaTest, EachMonitorLosesOnlyTheBandsOnIt) {
  Strut leftDock;  // 48 wide along the left edge of the right-hand monitor
  leftDock.left = 1280 + 48;
  leftDock.leftStartY = 0;
  leftDock.leftEndY = 767;
  Strut topOfLeft;
  topOfLeft.top = 24;
  topOfLeft.topStartX = 0;
  topOfLeft.topEndX = 1279;
  struct Case {
    std::string what;
    Rect monitor;
    std::vector<Strut> struts;
    Rect want;
  };
  const std::vector<Case> cases = {
      {"no panel: the whole monitor", kRightTop, {}, kRightTop},
      {"a panel on it, above the screen's bottom",
       kRightTop,
       {BottomPanel(kRightTop, 30)},
       Rect{1280, 0, 2304, 738}},
      {"a panel on it, at the screen's bottom",
       kRightLow,
       {BottomPanel(kRightLow, 30)},
       Rect{1280, 256, 2304, 994}},
      {"a panel on the other monitor reserves nothing here",
       kRightTop,
       {BottomPanel(kLeft, 30), topOfLeft},
       kRightTop},
      {"the other monitor keeps its own panel",
       kLeft,
       {BottomPanel(kLeft, 30)},
       Rect{0, 0, 1280, 770}},
      {"a full-width band below the monitor misses it",
       kRightTop,
       {FullStrut(0, 0, 0, 30, kW, kH)},
       kRightTop},
      {"a full-width band at the screen's bottom",
       kRightLow,
       {FullStrut(0, 0, 0, 30, kW, kH)},
       Rect{1280, 256, 2304, 994}},
      {"a dock on its left edge", kRightTop, {leftDock}, Rect{1328, 0, 2304, 768}},
      {"panels on several edges",
       kRightLow,
       {BottomPanel(kRightLow, 30), FullStrut(0, 40, 280, 0, kW, kH)},
       Rect{1280, 280, 2264, 994}},
      {"a band over the whole monitor leaves nothing, not less",
       kRightTop,
       {BottomPanel(kRightTop, 900)},
       Rect{1280, 0, 2304, 0}},
  };
  for (const Case& c : cases) {
    const Rect got = MonitorWorkArea(c.monitor, kW, kH, c.struts);
    EXPECT_EQ(got, c.want) << c.what << ": got " << got.left << "," << got.top << " " << got.right
                           << "," << got.bottom;
  }
}

}  // namespace
}  // namespace desktop
