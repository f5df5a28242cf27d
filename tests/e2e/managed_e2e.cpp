// The Windows build under a Wine that lets the window manager control its windows, as a
// player's prefix does by default: the keyboard reaches the game without a click, at start and
// after each box and dialog; no window of the game is a task of the panel; Wine's own menu and
// box draw their Japanese texts with letters, not with the boxes of missing glyphs.
#include <X11/keysym.h>

#include <algorithm>
#include <set>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

// The pictures of the glyphs on the first line of text in the area: the runs of columns with
// dark pixels, each cut to the rows of that line. A glyph the face lacks is drawn as the same
// hollow box whatever the letter, boxes side by side making one picture or a few of the same;
// letters drawn right give many pictures that differ.
std::set<std::vector<bool>> GlyphPictures(const QImage& image, int inset) {
  const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 100; };
  const int left = inset, right = image.width() - inset;
  int top = -1, bottom = -1;
  for (int y = inset; y < image.height() - inset; ++y) {
    bool any = false;
    for (int x = left; x < right && !any; ++x)
      any = dark(x, y);
    if (any && top < 0) top = y;
    if (!any && top >= 0) break;
    if (any) bottom = y + 1;
  }
  std::set<std::vector<bool>> glyphs;
  if (top < 0) return glyphs;
  std::vector<bool> glyph;
  for (int x = left; x <= right; ++x) {
    std::vector<bool> column;
    bool any = false;
    for (int y = top; y < bottom && x < right; ++y) {
      column.push_back(dark(x, y));
      any = any || column.back();
    }
    if (any) {
      glyph.insert(glyph.end(), column.begin(), column.end());
    } else if (!glyph.empty()) {
      glyphs.insert(glyph);
      glyph.clear();
    }
  }
  return glyphs;
}

bool Has(const std::vector<std::string>& atoms, const char* atom) {
  return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

class Managed : public E2eTest {
 protected:
  // The X focus on one of the game's windows, where Wine reads the keyboard.
  bool FocusOnGame() {
    const std::string title = x_.ClientTitle(x_.Focus());
    return title.rfind("frm", 0) == 0;
  }
  void ExpectNoTask(const char* when) {
    for (XWindow w : x_.ClientList()) {
      const std::string title = x_.Title(w);
      if (title.rfind("frm", 0) != 0 && title != "taskmole") continue;
      EXPECT_TRUE(Has(x_.AtomList(w, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"))
          << title << " is a task of the panel " << when;
    }
  }
};

TEST_F(Managed, KeysWithoutAClickOwnedBoxAndJapaneseTexts) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  ASSERT_FALSE(x_.OverrideRedirect(*x_.FindOne("frmMain")))
      << "this test needs a prefix whose windows the window manager controls";
  EXPECT_TRUE(WaitFor([&] { return FocusOnGame(); }, 5000)) << "at start: " << FocusName();
  ExpectNoTask("at the prompt");
  Shot("managed-prompt");

  // No click yet: Enter alone starts the round, digits alone hit the moles.
  ASSERT_NO_FATAL_FAILURE(StartRound());
  const Round round = PlayRound(6);
  EXPECT_EQ(round.hitsSent, 6) << ::testing::PrintToString(round.positions);
  EXPECT_EQ(round.hitsSeen, 6) << ::testing::PrintToString(round.positions);
  ExpectNoTask("during the round");
  // The game's own count: six hits of four points.
  EXPECT_TRUE(WaitForTrace(
      "box\ttaskmole\t1位にランクされました！！！\\n\\n今回の得点は 24 点でした。", 5000))
      << "keys were lost in the round: " << ::testing::PrintToString(game_.Trace());

  const XWindow box = WaitForWindow("taskmole", 15000);
  ASSERT_NE(box, 0u) << "no result box";
  ASSERT_TRUE(WaitForBoxText(box));
  Shot("managed-box");
  ExpectNoTask("with the result box");
  EXPECT_EQ(x_.ClientTitle(x_.TransientFor(box)).rfind("frm", 0), 0u)
      << "the result box is owned by none of the game's windows";
  EXPECT_GE(GlyphPictures(x_.Grab(x_.Geometry(box)), 4).size(), 5u)
      << "the box's text shows the same glyph for every letter";
  ASSERT_NO_FATAL_FAILURE(CloseResultBox());
  EXPECT_TRUE(WaitFor([&] { return FocusOnGame(); }, 5000)) << "after the box: " << FocusName();

  // The menu draws "ハイスコア" and its other items with letters.
  ASSERT_NO_FATAL_FAILURE(OpenMenuOn(*x_.FindOne("frmMain")));
  ASSERT_TRUE(WaitForTrace("menu\tハイスコア | - | バージョン情報 | - | 終了", 3000));
  const QImage menu = x_.Grab(x_.Geometry(*MenuWindow()));
  Shot("managed-menu");
  EXPECT_GE(GlyphPictures(menu, 3).size(), 4u) << "the menu shows the same glyph for every letter";
  ASSERT_NO_FATAL_FAILURE(Choose(2));
  const XWindow dialog = WaitForWindow(kVersionTitle, 5000);
  ASSERT_NE(dialog, 0u) << "no version dialog";
  ASSERT_TRUE(WaitForDrawn(dialog));
  Shot("managed-version");
  x_.RequestClose(dialog);
  ASSERT_TRUE(WaitFor([&] { return !x_.FindOne(kVersionTitle); }, 3000));

  // Back at the prompt with no click on the mole: Esc alone ends the program.
  EXPECT_TRUE(WaitFor([&] { return FocusOnGame(); }, 5000)) << "after the dialog: " << FocusName();
  ASSERT_TRUE(AtPrompt());
  x_.Tap(XK_Escape, 30);
  EXPECT_EQ(game_.WaitForExit(Scaled(5000)), 0) << "Esc after the dialog did not end the game";
}

}  // namespace
}  // namespace e2e
