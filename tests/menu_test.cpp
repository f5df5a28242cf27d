// The right-click menu, its high-score lines and the version dialog.
#include <algorithm>

#include "forms/forms.h"
#include "forms/pictures.h"
#include "runtime/form.h"
#include "score/file_lock.h"
#include "tests/game_fixture.h"

namespace {

using desktop::fake::DialogScript;
using desktop::fake::MenuScript;
using testing_support::GameTest;

TEST_F(GameTest, EmptyTableShowsFiveEmptyLines) {
  fake_.RightClickOn("frmMain", 500);
  fake_.ScriptMenu(MenuScript{true, 0, 100});
  fake_.Tap(game::kVkEscape, 1000);
  RunProgram();
  ASSERT_EQ(fake_.Menus().size(), 1u);
  EXPECT_EQ(fake_.Menus()[0].submenuCaptions,
            (std::vector<std::string>{"1位:(なし)", "2位:(なし)", "3位:(なし)", "4位:(なし)",
                                      "5位:(なし)"}));
}

TEST_F(GameTest, HighScoreLinesShowTheTableAsTheFileHoldsItEachTimeTheyOpen) {
  WriteIni(
      "[Data]\n"
      "HISCORE1=100,,2024/05/06 07:08:09\n"
      "HISCORE2=80,a,b,2020/01/01 00:00:00\n"  // a name holding a comma
      "HISCORE3=60\n"                          // edited by hand: no comma at all
      "HISCORE4=40,x\n");
  fake_.RightClickOn("frmMain", 500);
  fake_.ScriptMenu(MenuScript{true, 0, 100});
  fake_.At(1000, [&] { WriteIni("[Data]\nHISCORE1=20,,2025/12/31 23:59:59\n"); });
  fake_.RightClickOn("frmMain", 1500);
  fake_.ScriptMenu(MenuScript{true, 0, 100});
  fake_.Tap(game::kVkEscape, 2000);
  RunProgram();
  ASSERT_EQ(fake_.Menus().size(), 2u);
  EXPECT_EQ(fake_.Menus()[0].submenuCaptions,
            (std::vector<std::string>{"1位:2024/05/06 07:08:09 : 100点", "2位:b : 80点",
                                      "3位: : 60点", "4位: : 40点", "5位:(なし)"}));
  EXPECT_EQ(fake_.Menus()[1].submenuCaptions,
            (std::vector<std::string>{"1位:2025/12/31 23:59:59 : 20点", "2位:(なし)", "3位:(なし)",
                                      "4位:(なし)", "5位:(なし)"}));
}

TEST_F(GameTest, HighScoreLinesOpenAtOnceWhileAnotherCopySavesAndLetNoInputInMeanwhile) {
  // Another copy holds the lock in the middle of a slow save. The lines read the whole table
  // without it; and a second right click already waiting is not handled inside the submenu's
  // opening (a menu closed or opened there crashed Qt), but once the menu is closed.
  WriteIni("[Data]\nHISCORE1=100,,2024/05/06 07:08:09\n");
  const score::FileLock other(IniPath().string() + ".lock", 0, nullptr);
  ASSERT_TRUE(other.Held());
  fake_.RightClickOn("frmMain", 500);
  fake_.RightClickOn("frmMain", 500);
  fake_.ScriptMenu(MenuScript{true, 0, 100});
  fake_.ScriptMenu(MenuScript{true, 0, 100});
  fake_.Tap(game::kVkEscape, 2000);
  RunProgram();
  ASSERT_EQ(fake_.Menus().size(), 2u);
  EXPECT_EQ(fake_.Menus()[0].ms, 500u);
  EXPECT_GE(fake_.Menus()[1].ms, 600u) << "the second menu opened inside the first";
  for (const auto& menu : fake_.Menus()) {
    ASSERT_EQ(menu.submenuCaptions.size(), 5u);
    EXPECT_EQ(menu.submenuCaptions[0], "1位:2024/05/06 07:08:09 : 100点");
  }
}

TEST_F(GameTest, OnlyTheRightButtonOnTheMainWindowOpensTheMenu) {
  fake_.Tap(game::kVkReturn, 3000);
  fake_.At(500, [&] {
    const auto& r = fake_.Find("frmMain")->rect;
    fake_.Click(1, r.left + 16, r.top + 6, 510);   // left: nothing
    fake_.Click(4, r.left + 16, r.top + 6, 520);   // middle: nothing
    fake_.Click(2, r.left + 15, r.top + 10, 530);  // an eye hole: beneath
    fake_.Click(2, r.left + 16, r.top + 6, 540);   // the start mole
  });
  fake_.RightClickOn("frmBase", 5000);  // the rising mole: nothing
  fake_.RightClickOn("frmMain", 5100);  // the digit bar during the round
  fake_.Tap(game::kVkEscape, 6000);
  RunProgram();
  ASSERT_EQ(fake_.Menus().size(), 2u);
  EXPECT_EQ(fake_.Menus()[0].ms, 540u);
  EXPECT_GE(fake_.Menus()[1].ms, 5100u);
  EXPECT_LT(fake_.Menus()[1].ms, 5120u);
}

TEST_F(GameTest, VersionDialogOpensTheSameTwiceAndClosesOnlyByOkOrCloseBox) {
  for (std::uint32_t at : {500u, 3000u}) {
    fake_.RightClickOn("frmMain", at);
    fake_.ScriptMenu(MenuScript{false, forms::kMenuVersion, 100});
  }
  fake_.ScriptDialog(DialogScript{DialogScript::PressEsc, 300});  // no answer to Esc
  fake_.ScriptDialog(DialogScript{DialogScript::PressEnter, 300});
  fake_.ScriptDialog(DialogScript{DialogScript::CloseBox, 300});
  fake_.Tap(game::kVkEscape, 5000);
  // What the first dialog shows, while it is open.
  std::optional<desktop::fake::FakeDesktop::Shown> seen;
  bool hasIcon = false;
  fake_.At(700, [&] {
    seen = fake_.Seen("frm_Version");
    hasIcon = fake_.Find("frm_Version")->hasIcon;
  });
  RunProgram();

  ASSERT_EQ(fake_.Dialogs().size(), 2u);
  // Esc left the first open for Enter to close; the close box closed the second.
  EXPECT_EQ(fake_.DialogScriptsLeft(), 0u);
  for (const auto& d : fake_.Dialogs()) {
    EXPECT_EQ(d.caption, "バージョン情報");
    // 263 x 75 pixels, centred on the 1024 x 768 screen.
    EXPECT_EQ(d.rect, (desktop::Rect{380, 346, 643, 421}));
  }
  EXPECT_GE(fake_.Dialogs()[0].ms, 600u);
  EXPECT_EQ(fake_.Find("frm_Version"), nullptr);  // unloaded after each

  ASSERT_TRUE(seen.has_value());
  EXPECT_TRUE(hasIcon);
  std::vector<std::string> texts;
  for (const auto& t : seen->texts)
    texts.push_back(t.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Tarvolin"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Version 1.0.0"), texts.end());
  // Image1 shows the icon at its natural size; its transparent pixels show the form.
  const desktop::Picture& icon = forms::IconPicture();
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      const desktop::Argb want =
          (icon.At(x, y) >> 24) != 0 ? icon.At(x, y) : runtime::kDefaultBackColor;
      ASSERT_EQ(seen->At(12 + x, 15 + y), want) << x << "," << y;
    }
  }
  // The rule under the version line: white on row 58, dark below it, across the whole width.
  for (int x : {0, 131, 262}) {
    EXPECT_EQ(seen->At(x, 58), desktop::Rgb(255, 255, 255)) << x;
    EXPECT_EQ(seen->At(x, 59), runtime::kWindowText) << x;
  }
}

TEST_F(GameTest, TheVersionDialogHoldsTheRoundAndTakesAllInput) {
  fake_.Tap(game::kVkReturn, 100);
  fake_.RightClickOn("frmMain", 3000);
  fake_.ScriptMenu(MenuScript{false, forms::kMenuVersion, 50});
  fake_.RightClickOn("frmMain", 3500);  // while the dialog is open: ignored
  fake_.ScriptDialog(DialogScript{DialogScript::PressOk, 2000});
  fake_.Tap(game::kVkEscape, 8000);
  RunProgram();
  ASSERT_EQ(fake_.Menus().size(), 1u);
  ASSERT_EQ(fake_.Dialogs().size(), 1u);
  const std::uint32_t opened = fake_.Dialogs()[0].ms;
  for (const auto& e : MovesOf("frmBase")) {
    EXPECT_FALSE(e.ms > opened && e.ms < opened + 2000) << e.ms;
  }
}

}  // namespace
