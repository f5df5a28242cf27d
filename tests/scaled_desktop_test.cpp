// The game on a desktop at scale 2 (or 3): every pixel drawn, every outline and position
// stretched alike, clicks brought back, text in the larger size, the bottom line kept.
#include "desktop/scaled_desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/fake/fake_desktop.h"
#include "forms/pictures.h"
#include "game/keys.h"
#include "game/main_loop.h"
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "tests/pixel_compare.h"
#include "tests/temp_folder.h"

namespace {

using desktop::Argb;
using desktop::Rect;
using desktop::Region;
using desktop::ScaledDesktop;
using desktop::fake::FakeCanvas;
using desktop::fake::FakeDesktop;
using desktop::fake::WindowEvent;

constexpr Argb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kInk = 0xFF101010;

Rect Times(const Rect& r, int s) {
  return Rect{r.left * s, r.top * s, r.right * s, r.bottom * s};
}

// What the game draws, the same at any scale: fills, lines straight and slanted, thin and
// wide, a picture with transparent pixels, a clip, all partly off the edges.
void Draw(desktop::Canvas& c) {
  c.Clear(kBlue);
  c.Fill(Rect{-3, 2, 9, 7}, kRed);
  c.Line(1, 1, 17, 6, kInk, 1);
  c.Line(20, 2, 3, 19, kGreen, 3);
  c.Line(0, 12, 24, 12, kRed, 1);
  c.Blit(5, 8,
         desktop::Picture::FromPixelMap({"ab.", ".ba", "a.b"},
                                        {{'a', kGreen}, {'b', kInk}, {'.', 0}}));
  c.Blit(18, 15, forms::IconPicture());
  c.SetClip(Region::FromRects(std::vector<Rect>{{2, 14, 10, 18}, {12, 16, 30, 30}}));
  c.Fill(Rect{0, 13, 24, 24}, kGreen);
  c.Line(0, 23, 23, 13, kRed, 1);
  c.SetClip(std::nullopt);
  c.Fill(Rect{22, 0, 24, 2}, kInk);
}

class ScaledDesktopTest : public ::testing::TestWithParam<int> {
 protected:
  int S() const { return GetParam(); }
};

TEST_P(ScaledDesktopTest, DrawsEveryPixelAsASquare) {
  const int s = S();
  FakeCanvas logical, device;
  logical.Resize(24, 24);
  device.Resize(24 * s, 24 * s);
  desktop::StretchedPictures pictures(s);
  desktop::ScaledCanvas scaled(device, s, pictures);
  Draw(logical);
  Draw(scaled);
  Draw(scaled);  // again: a picture from the cache is drawn the same
  EXPECT_TRUE(testing_support::SamePixels(
      24 * s, 24 * s, [&](int x, int y) { return testing_support::Pixel(device.At(x, y)); },
      [&](int x, int y) { return testing_support::Pixel(logical.At(x / s, y / s)); }));
}

TEST_P(ScaledDesktopTest, ATemporaryPictureAtAReusedAddressIsStretchedAfresh) {
  const int s = S();
  desktop::StretchedPictures pictures(s);
  desktop::Picture p = desktop::Picture::FromPixelMap({"ab"}, {{'a', kRed}, {'b', kGreen}});
  EXPECT_EQ(pictures.Get(p).At(2 * s - 1, s - 1), kGreen);
  p.pixels[1] = kBlue;  // same address, same size, other pixels
  EXPECT_EQ(pictures.Get(p).At(2 * s - 1, s - 1), kBlue);
  EXPECT_EQ(pictures.Get(p).width, 2 * s);
}

TEST_P(ScaledDesktopTest, DrawsTextInTheLargerSize) {
  const int s = S();
  FakeCanvas device;
  device.Resize(100 * s, 40 * s);
  desktop::StretchedPictures pictures(s);
  desktop::ScaledCanvas scaled(device, s, pictures);
  const desktop::Font font{"ＭＳ Ｐゴシック", 9.0f, false, 128};
  scaled.Text(3, 4, font, kInk, "OK");
  ASSERT_EQ(device.Texts().size(), 1u);
  EXPECT_EQ(device.Texts()[0].x, 3 * s);
  EXPECT_EQ(device.Texts()[0].y, 4 * s);
  EXPECT_EQ(device.Texts()[0].font.size, 9.0f * static_cast<float>(s));
  EXPECT_EQ(device.Texts()[0].font.name, font.name);
  // Measured in logical pixels again: 10 device pixels a character at 18 points.
  EXPECT_EQ(scaled.TextWidth(font, "OK"), 10);
  EXPECT_EQ(scaled.TextHeight(font), 12);
}

// A window that records what reaches it.
struct Recorder : desktop::WindowEvents {
  void PaintOverlay(desktop::Canvas& screen) override { screen.Fill(Rect{1, 1, 3, 2}, kRed); }
  void MouseDown(int button, int, int x, int y) override { clicks.push_back({button, x, y}); }
  void CloseRequested() override {}
  void DialogKey(int) override {}
  struct Click {
    int button, x, y;
    bool operator==(const Click&) const = default;
  };
  std::vector<Click> clicks;
};

TEST_P(ScaledDesktopTest, StretchesPlaceOutlineAndOverlayAndBringsClicksBack) {
  const int s = S();
  FakeDesktop fake;
  fake.SetScreen(640 * s, 480 * s, 15.0f);
  ScaledDesktop scaled(fake, s);
  Recorder recorder;
  const desktop::WindowId w = scaled.CreateWindow({"frmTest", {}, 0, "", &recorder});
  scaled.SetGeometry(w, Rect{100, 50, 110, 58});
  // A ring: the middle is cut away.
  const Region ring = Region::FromRects(
      std::vector<Rect>{{0, 0, 10, 2}, {0, 2, 2, 6}, {8, 2, 10, 6}, {0, 6, 10, 8}});
  ASSERT_TRUE(scaled.SetRegion(w, ring));
  scaled.Show(w);
  scaled.Image(w).Fill(Rect{0, 0, 10, 8}, kGreen);

  const desktop::fake::FakeWindow* native = fake.Window(w);
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->rect, (Rect{100 * s, 50 * s, 110 * s, 58 * s}));
  ASSERT_TRUE(native->region.has_value());
  EXPECT_EQ(native->region->Rects().size(), ring.Rects().size());
  for (int y = 0; y < 8 * s; ++y) {
    for (int x = 0; x < 10 * s; ++x)
      ASSERT_EQ(native->region->Contains(x, y), ring.Contains(x / s, y / s)) << x << "," << y;
  }
  const FakeDesktop::Shown seen = fake.SeenWindow(w);
  EXPECT_EQ(seen.At(1 * s, 1 * s), kRed);          // the overlay, stretched
  EXPECT_EQ(seen.At(3 * s - 1, 2 * s - 1), kRed);  // its last device pixel
  EXPECT_EQ(seen.At(3 * s, 3 * s), std::nullopt);  // the cut-away middle
  EXPECT_EQ(seen.At(9 * s, 7 * s), kGreen);

  // A press on the last device pixel of logical (9, 7), and one through the hole, which
  // reaches nothing.
  fake.Click(1, 109 * s + s - 1, 57 * s + s - 1, 10);
  fake.Click(2, 105 * s, 54 * s, 20);
  fake.Click(2, 100 * s, 50 * s, 30);
  scaled.Sleep(40);
  scaled.ProcessPendingEvents();
  EXPECT_EQ(recorder.clicks, (std::vector<Recorder::Click>{{1, 9, 7}, {2, 0, 0}}));

  // A button lands where a logical rectangle does.
  const desktop::WindowId ok = scaled.CreateButton(w, Rect{2, 3, 6, 5}, "OK", true, [] {});
  ASSERT_NE(fake.Window(ok), nullptr);
  EXPECT_EQ(fake.Window(ok)->rect, Times(Rect{2, 3, 6, 5}, s));
  scaled.DestroyWindow(w);
  scaled.ReleaseDestroyed();
  EXPECT_TRUE(fake.Window(w) == nullptr || fake.Window(w)->destroyed);
}

struct AreaCase {
  Rect device;
  Rect logicalAtScale2;
};

TEST_P(ScaledDesktopTest, TheScreenAndUsableAreaAreTheLogicalPixelsWhollyInside) {
  const int s = S();
  // A panel of odd height: the bottom line rounds up, never into the panel.
  const AreaCase cases[] = {
      {{0, 0, 2048, 1536}, {0, 0, 1024, 768}},
      {{0, 0, 2048, 1475}, {0, 0, 1024, 737}},
      {{31, 25, 2047, 1536}, {16, 13, 1023, 768}},
  };
  for (const AreaCase& c : cases) {
    FakeDesktop fake;
    fake.SetScreen(2047, 1537, 15.0f);
    fake.SetUsableArea(c.device);
    ScaledDesktop scaled(fake, s);
    const desktop::ScreenInfo screen = scaled.Screen();
    EXPECT_EQ(screen.widthPx, 2047 / s);
    EXPECT_EQ(screen.heightPx, 1537 / s);
    EXPECT_EQ(screen.twipsPerPixelX, 15.0f);
    const Rect area = scaled.UsableArea().value();
    EXPECT_LE(area.bottom * s, c.device.bottom);
    EXPECT_GE(area.top * s, c.device.top);
    EXPECT_LE(area.right * s, c.device.right);
    EXPECT_GE(area.left * s, c.device.left);
    EXPECT_GT((area.bottom + 1) * s, c.device.bottom);  // no logical row more would fit
    if (s == 1) {
      EXPECT_EQ(area, c.device);
    } else if (s == 2) {
      EXPECT_EQ(area, c.logicalAtScale2);
    }
  }
  FakeDesktop silent;
  EXPECT_EQ(ScaledDesktop(silent, s).UsableArea(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledDesktopTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Scale" + std::to_string(info.param);
                         });

// --- a whole round, played at scale 1 and at scale 2 ---

struct Seen {
  std::uint32_t ms;
  std::string name;
  Rect rect;
  std::optional<Region> region;
  bool operator==(const Seen&) const = default;
};

struct Played {
  std::vector<WindowEvent> events;  // in device pixels
  std::vector<Seen> polls;          // every 5 ms: each visible borderless window
  std::vector<desktop::Picture> shots;
  std::vector<desktop::fake::MenuRecord> menus;
  std::vector<desktop::fake::BoxRecord> boxes;
  int hits = 0;
  int deepestBottom = 0;  // below the lowest device row of a mole that showed
  int cutMoles = 0;       // polls that saw the mole's window reach below the bottom line
};

// Plays the program from its start: 25 moles hit, then a right click on the mole for the menu,
// then Esc. The player sees the screen in device pixels, thinks in the game's.
Played Play(int s) {
  game::ResetProgramForNewRun();
  testing_support::TempFolder folder;
  FakeDesktop fake;
  fake.SetAppFolder(folder.Path().string());
  fake.SetScreen(1024 * s, 768 * s, 15.0f);
  // A panel 31 logical pixels tall, less one device pixel: the bottom line must round up.
  const int deviceBottom = (768 - 31) * s + (s - 1);
  fake.SetUsableArea(Rect{0, 0, 1024 * s, deviceBottom});
  ScaledDesktop scaled(fake, s);
  desktop::SetPlatform(&scaled);
  Played run;
  fake.CloseBoxesAfter(500);
  fake.Tap(game::kVkReturn, 100);
  bool armed = true;
  int lastTop = 1 << 30;
  std::function<void()> watch = [&] {
    for (const auto* w : fake.LiveWindows()) {
      if (!w->visible || w->spec.style != desktop::WindowStyle::Borderless) continue;
      run.polls.push_back({fake.Ms(), w->spec.name, w->rect, w->region});
      if (w->spec.name == "frmBase" && w->region && !w->region->Empty()) {
        run.deepestBottom = std::max(run.deepestBottom, w->rect.top + w->region->Bounds().bottom);
        if (w->rect.bottom > deviceBottom) ++run.cutMoles;
      }
    }
    const auto* mole = fake.Find("frmBase");
    if (mole != nullptr && mole->visible && fake.Ms() > 200) {
      const int top = mole->rect.top / s;
      const int bottom = runtime::GetWorkAreaBottom() / 15;
      if (top >= bottom) {
        armed = true;
      } else if (armed && top < lastTop && run.hits < 25) {
        armed = false;
        ++run.hits;
        const int bar = desktop::Sys().Screen().widthPx / 2 - forms::ShapePicture(2).width / 2;
        const int hole =
            (mole->rect.left / s - bar - game::kFirstHoleInsetPx) / game::kHoleSpacingPx;
        fake.Tap(game::kVkDigit0 + hole, fake.Ms() + 250);  // the mole half up
        // Once, as the third mole is a few pixels up: the whole screen.
        if (run.hits == 3) run.shots.push_back(fake.Screenshot(0xFF3A6EA5));
      }
      lastTop = top;
    }
    if (fake.Ms() < 70000) fake.At(fake.Ms() + 5, watch);
  };
  fake.At(5, watch);
  fake.At(1000, [&] { run.shots.push_back(fake.Screenshot(0xFF3A6EA5)); });  // the prompt
  fake.RightClickOn("frmMain", 65000);
  fake.ScriptMenu({});
  fake.Tap(game::kVkEscape, 68000);
  try {
    game::Main();
  } catch (const desktop::fake::ProgramEnded&) {
  }
  run.events = fake.Events();
  run.menus = fake.Menus();
  run.boxes = fake.Boxes();
  desktop::SetPlatform(nullptr);
  game::ResetProgramForNewRun();
  return run;
}

TEST(ScaledGame, ARoundAtScale2IsTheRoundAtScale1Stretched) {
  const Played one = Play(1);
  const Played two = Play(2);
  // The player's round went as it should at scale 1.
  EXPECT_EQ(one.hits, 25);
  ASSERT_EQ(one.boxes.size(), 1u);
  EXPECT_NE(one.boxes[0].text.find("100 点"), std::string::npos) << one.boxes[0].text;
  ASSERT_EQ(one.menus.size(), 1u);

  // The same round, moment for moment, every position and outline doubled.
  EXPECT_EQ(two.hits, one.hits);
  EXPECT_EQ(two.boxes.size(), one.boxes.size());
  ASSERT_EQ(two.menus.size(), 1u);
  EXPECT_EQ(two.menus[0].captions, one.menus[0].captions);
  ASSERT_EQ(two.events.size(), one.events.size());
  for (std::size_t i = 0; i < one.events.size(); ++i) {
    const WindowEvent& a = one.events[i];
    const WindowEvent& b = two.events[i];
    ASSERT_TRUE(a.ms == b.ms && a.name == b.name && a.kind == b.kind && Times(a.rect, 2) == b.rect)
        << "event " << i << " of " << a.name;
  }
  ASSERT_EQ(two.polls.size(), one.polls.size());
  for (std::size_t i = 0; i < one.polls.size(); ++i) {
    Seen stretched = one.polls[i];
    stretched.rect = Times(stretched.rect, 2);
    if (stretched.region) stretched.region = stretched.region->Scaled(2);
    ASSERT_TRUE(stretched == two.polls[i]) << "poll " << i << " of " << stretched.name;
  }
  // The moles rose from behind the panel, cut at its top: no device row below it showed.
  EXPECT_GT(one.cutMoles, 0);
  EXPECT_EQ(two.cutMoles, one.cutMoles);
  EXPECT_LE(one.deepestBottom, 737);
  EXPECT_EQ(two.deepestBottom, 2 * one.deepestBottom);

  ASSERT_EQ(two.shots.size(), 2u);
  ASSERT_EQ(one.shots.size(), 2u);
  for (std::size_t i = 0; i < one.shots.size(); ++i) {
    const desktop::Picture& a = one.shots[i];
    const desktop::Picture& b = two.shots[i];
    ASSERT_EQ(b.width, 2 * a.width);
    EXPECT_TRUE(testing_support::SamePixels(
        b.width, b.height, [&](int x, int y) { return testing_support::Pixel(b.At(x, y)); },
        [&](int x, int y) { return testing_support::Pixel(a.At(x / 2, y / 2)); }))
        << "screenshot " << i;
  }
}

}  // namespace
