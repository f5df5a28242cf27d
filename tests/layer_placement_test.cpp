#include "desktop/wayland/layer_placement.h"

#include <gtest/gtest.h>

namespace desktop::wayland {
namespace {

struct PlaceCase {
  const char* what;
  Rect window;
  int freeWidth, freeHeight, scale;
  std::optional<LayerPlace> want;
};

TEST(LayerPlacement, MarginsFromTheFreeStripsBottomLeft) {
  const PlaceCase cases[] = {
      // A prompt resting on the free strip's bottom line: no bottom margin.
      {"resting on the bottom",
       {100, 668, 300, 738},
       1024,
       738,
       1,
       LayerPlace{100, 0, 200, 70, 0, 0}},
      {"above the bottom", {10, 600, 60, 700}, 1024, 738, 1, LayerPlace{10, 38, 50, 100, 0, 0}},
      // A mole half risen from behind the bar: only the part above it has a surface.
      {"partly below", {50, 700, 150, 780}, 1024, 738, 1, LayerPlace{50, 0, 100, 38, 0, 0}},
      {"partly left", {-20, 600, 30, 700}, 1024, 738, 1, LayerPlace{0, 38, 30, 100, -20, 0}},
      {"wholly below", {50, 738, 150, 800}, 1024, 738, 1, std::nullopt},
      {"wholly right", {1024, 600, 1100, 700}, 1024, 738, 1, std::nullopt},
      // At scale 2 margins and sizes are the compositor's logical pixels.
      {"scale 2", {200, 1336, 600, 1476}, 2048, 1476, 2, LayerPlace{100, 0, 200, 70, 0, 0}},
      // Edges between logical pixels go inward, so nothing shows past the strip.
      {"scale 2, odd edges",
       {201, 1335, 601, 1477},
       2048,
       1476,
       2,
       LayerPlace{101, 0, 199, 70, -1, -1}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = PlaceInFreeStrip(c.window, c.freeWidth, c.freeHeight, c.scale);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    EXPECT_EQ(got->left, c.want->left);
    EXPECT_EQ(got->bottom, c.want->bottom);
    EXPECT_EQ(got->width, c.want->width);
    EXPECT_EQ(got->height, c.want->height);
    EXPECT_EQ(got->offsetX, c.want->offsetX);
    EXPECT_EQ(got->offsetY, c.want->offsetY);
  }
}

TEST(LayerPlacement, FreeStripInDevicePixels) {
  EXPECT_EQ(FreeStrip(1024, 738, 1), (Rect{0, 0, 1024, 738}));
  EXPECT_EQ(FreeStrip(1024, 738, 2), (Rect{0, 0, 2048, 1476}));
  EXPECT_EQ(FreeStrip(-1, 0, 0), (Rect{0, 0, 0, 0}));  // not configured yet
}

}  // namespace
}  // namespace desktop::wayland
