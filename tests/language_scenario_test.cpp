// The program played in each language it speaks: the prompt, a round's result, the menu with
// its high-score lines, the version dialog and a failure box all read the table of the player's
// language, drawn in that language's faces. The texts are the tests' own copies: a changed text
// fails here until the test says the new one.
#include <algorithm>
#include <filesystem>

#include "forms/forms.h"
#include "tests/game_fixture.h"
#include "texts/player_texts.h"

namespace {

namespace fs = std::filesystem;
using desktop::fake::DialogScript;
using desktop::fake::MenuScript;
using desktop::fake::TextRun;
using testing_support::GameTest;

// Plays the whole program on a fake desktop, once per test for each row of expected texts and
// faces. The fixture selects the row's text table before the test body runs. A test first
// schedules clicks, keys, box closings and snapshots at fake times, since RunProgram returns only
// when the program has ended. Boxes, menus and dialogs are then read from the fake's records,
// while drawn text and window sizes are captured by callbacks during the run.
struct Language {
  const texts::PlayerTexts* table;
  const char* name;
  std::string prompt;
  int balloonWidthPx;  // the prompt's width on the fake desktop and the balloon's two ends
  std::string ranked, notSaved, mocked;
  std::vector<std::string> menu, lines;
  // shapeFailed is English in both rows but worded differently, so a box that reads the wrong
  // table still fails the test.
  std::string dialogTitle, gameName, shapeFailed;
  std::string face, makerFace;
  int charset;
};

const Language kLanguages[] = {
    {&texts::kJapanese,
     "Japanese",
     "ENTERキーでスタート,ESCキーで終了です！",
     210,
     "1位にランクされました！！！\r\n\r\n今回の得点は 100 点でした。",
     "今回の得点は 100 点でした。\r\n\r\n記録を保存できませんでした。",
     "モグラに笑われますぞ！",
     {"ハイスコア", "-", "バージョン情報", "-", "終了"},
     {"1位:2024/05/06 07:08:09 : 100点", "2位:(なし)", "3位:(なし)", "4位:(なし)", "5位:(なし)"},
     "バージョン情報",
     "タスクバーでモグラたたき",
     "It failed in plastic surgery of a window.",
     "ＭＳ Ｐゴシック",
     "ＭＳ Ｐ明朝",
     128},
    {&texts::kEnglish,
     "English",
     "Press ENTER to start, ESC to quit!",
     185,
     "You made #1 on the high scores!!!\r\n\r\nYou scored 100 points this round.",
     "You scored 100 points this round.\r\n\r\nYour score could not be saved.",
     "The moles are laughing at you!",
     {"High Scores", "-", "About", "-", "Quit"},
     {"#1: 2024/05/06 07:08:09 : 100 pts", "#2: (none)", "#3: (none)", "#4: (none)", "#5: (none)"},
     "About",
     "Whack-a-Mole on the Taskbar",
     "Could not give a window its outline.",
     "Arial",
     "Times New Roman",
     0},
};

class InLanguage : public GameTest, public ::testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    texts::Use(*GetParam().table);
  }
  void TearDown() override {
    // The table in use outlives the test, so the first one is put back for whatever runs next in
    // the same process.
    texts::Use(*texts::kTables[0]);
    GameTest::TearDown();
  }

  // Finds the first run whose text matches exactly. The pointer leads into the caller's vector and
  // is null when nothing matches, so callers assert on it before reading the font.
  static const TextRun* RunOf(const std::vector<TextRun>& runs, const std::string& text) {
    const auto at = std::find_if(runs.begin(), runs.end(), [&](auto& r) { return r.text == text; });
    return at != runs.end() ? &*at : nullptr;
  }
};

TEST_P(InLanguage, PromptStandsWholeInItsBalloon) {
  const Language& l = GetParam();
  std::optional<desktop::fake::FakeDesktop::Shown> seen;
  int width = 0;
  // The look at 500 has to come before the Esc at 1000 that ends the program. If it never happens,
  // seen stays empty and the assertion below stops the test.
  fake_.At(500, [&] {
    seen = fake_.Seen("frmTalk");
    const desktop::Rect& r = fake_.Find("frmTalk")->rect;
    width = r.right - r.left;
  });
  fake_.Tap(game::kVkEscape, 1000);
  RunProgram();
  ASSERT_TRUE(seen.has_value());
  ASSERT_EQ(seen->texts.size(), 1u);
  EXPECT_EQ(seen->texts[0].text, l.prompt);
  EXPECT_EQ(seen->texts[0].font.name, l.face);
  EXPECT_EQ(seen->texts[0].font.charset, l.charset);
  EXPECT_EQ(width, l.balloonWidthPx);
}

TEST_P(InLanguage, RoundsEndRankedAndThenLaughedAt) {
  const Language& l = GetParam();
  PlayRounds(25 + 4);  // a perfect round, then one of 4 hits
  fake_.CloseBoxesAfter(300);
  // The box after the first round is closed by the fake, so this Enter starts the second round;
  // Esc ends the program after that one.
  fake_.Tap(game::kVkReturn, 50000);
  fake_.Tap(game::kVkEscape, 100000);
  RunProgram();
  ASSERT_EQ(fake_.Boxes().size(), 2u);
  EXPECT_EQ(fake_.Boxes()[0].text, l.ranked);
  EXPECT_EQ(fake_.Boxes()[1].text, l.mocked);
  for (const auto& box : fake_.Boxes())
    EXPECT_EQ(box.title, "taskmole");
}

TEST_P(InLanguage, RoundThatRanksButCannotBeSavedSaysSo) {
  // A folder at the table's own path makes saving fail, although 100 points would rank on an empty
  // table. The expected text therefore gives the points and no place.
  fs::create_directory(IniPath());  // where the table would go
  PlayRounds(25);
  fake_.CloseBoxesAfter(300);
  fake_.Tap(game::kVkEscape, 50000);
  RunProgram();
  ASSERT_EQ(fake_.Boxes().size(), 1u);
  EXPECT_EQ(fake_.Boxes()[0].text, GetParam().notSaved);
}

TEST_P(InLanguage, MenuHighScoreLinesAndVersionDialog) {
  const Language& l = GetParam();
  // One saved score fills the first line of the submenu and leaves the other four to show the
  // language's word for none.
  WriteIni("[Data]\nHISCORE1=100,,2024/05/06 07:08:09\n");
  fake_.RightClickOn("frmMain", 500);
  fake_.ScriptMenu(MenuScript{true, forms::kMenuVersion, 100});
  fake_.ScriptDialog(DialogScript{DialogScript::PressOk, 300});
  std::optional<desktop::fake::FakeDesktop::Shown> seen;
  std::string ok;
  // The dialog must be open for this look, as the button is read through Find's result: the menu's
  // choice comes at about 500 + 100 = 600 and OK about 300 later, so 800 lies between.
  fake_.At(800, [&] {
    seen = fake_.Seen("frm_Version");
    ok = fake_.Find("frm_Version.button")->caption;
  });
  fake_.Tap(game::kVkEscape, 2000);
  RunProgram();
  ASSERT_EQ(fake_.Menus().size(), 1u);
  EXPECT_EQ(fake_.Menus()[0].captions, l.menu);
  EXPECT_EQ(fake_.Menus()[0].submenuCaptions, l.lines);
  ASSERT_EQ(fake_.Dialogs().size(), 1u);
  EXPECT_EQ(fake_.Dialogs()[0].caption, l.dialogTitle);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(ok, "OK");
  // The maker and the version stand as they are in every language.
  const TextRun* maker = RunOf(seen->texts, "Tarvolin");
  ASSERT_NE(maker, nullptr);
  EXPECT_EQ(maker->font.name, l.makerFace);
  EXPECT_EQ(maker->font.charset, l.charset);
  const TextRun* version = RunOf(seen->texts, "Version 1.0.0");
  ASSERT_NE(version, nullptr);
  // This face is the same in every row, unlike the maker's, which follows the language.
  EXPECT_EQ(version->font.name, "Times New Roman");
  const TextRun* name = RunOf(seen->texts, l.gameName);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->font.name, l.face);
}

TEST_P(InLanguage, WindowThatCannotTakeItsOutlineEndsWithTheBox) {
  // Outlines fail from the very first one. No key is scheduled, so the program has to end by
  // itself after the box.
  fake_.FailRegionsAfter(0);
  RunProgram();
  ASSERT_EQ(fake_.Boxes().size(), 1u);
  EXPECT_EQ(fake_.Boxes()[0].text, GetParam().shapeFailed);
  EXPECT_EQ(fake_.Boxes()[0].title, "taskmole");
}

INSTANTIATE_TEST_SUITE_P(Languages, InLanguage, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and wants them unique, so the plain English name is used and
                           // not a text from the table.
                           return std::string(info.param.name);
                         });

}  // namespace
