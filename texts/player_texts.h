#pragma once
// Everything the player reads, one table a language: the prompt, the results, the menu, the
// version dialog, the two failure boxes, the faces they are drawn in, and what the packages say
// of the game. The program takes its texts from the table of the player's language
// (texts/language.h), and the build reads the same lines for the packages (cmake/texts.cmake):
// each text stays on one line, `    .name = "text",` inside `inline constexpr PlayerTexts kName
// = {`, the table's language first; what every language shares is a line `inline constexpr
// std::string_view kName = "text";`. In a text, %1, %2 ... stand for what Fill puts there.
// Another language is another table, named in kTables.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace texts {

struct PlayerTexts {
  std::string_view language;  // its ISO 639 code, as locales name it: "ja", "en"

  std::string_view prompt;  // the speech balloon at the start

  // The result box: %1 the points, the rank; its paragraphs are parted by kParagraphBreak.
  std::string_view score, ranked, notSaved, laughedAt;

  // The pop-up menu. A line of the high-score table: %1 the rank, %2 the date, %3 the points.
  std::string_view menuHiScore, menuVersion, menuEnd, hiScoreLine, hiScoreNone;

  // The version dialog: its title, its button, the game's name under the rule.
  std::string_view versionTitle, versionOk, gameName;

  // The boxes of a window outline that cannot be built or set; the program ends after them.
  std::string_view regionDataFailed, shapeFailed;

  // The faces the texts are drawn in, as the game asks for them (desktop/font_faces.cpp names
  // what stands in for each where a system lacks it), and the character set asked with them.
  std::string_view faceText;     // every text but these two:
  std::string_view faceMaker;    // the dialog's maker
  std::string_view faceVersion;  // the dialog's version
  int charset;                   // 128 SHIFTJIS_CHARSET, 0 ANSI_CHARSET

  // What the packages say of the game: its name in the menus and software centres, the menu
  // entry's comment, the software centres' summary and the two paragraphs of their description.
  std::string_view appName, comment, summary, aboutPlay, aboutScores;
};

// clang-format off

// The program's name: the title of its message boxes, its name in the packages.
inline constexpr std::string_view kAppTitle = "taskmole";
inline constexpr std::string_view kParagraphBreak = "\r\n\r\n";
// The version dialog's maker and version, in every language.
inline constexpr std::string_view kVersionMaker = "Tarvolin";
inline constexpr std::string_view kVersionNumber = "Version 1.0.0";

inline constexpr PlayerTexts kJapanese = {
    .language = "ja",
    .prompt = "ENTERキーでスタート,ESCキーで終了です！",
    .score = "今回の得点は %1 点でした。",
    .ranked = "%1位にランクされました！！！",
    .notSaved = "記録を保存できませんでした。",
    .laughedAt = "モグラに笑われますぞ！",
    .menuHiScore = "ハイスコア",
    .menuVersion = "バージョン情報",
    .menuEnd = "終了",
    .hiScoreLine = "%1位:%2 : %3点",
    .hiScoreNone = "%1位:(なし)",
    .versionTitle = "バージョン情報",
    .versionOk = "OK",
    .gameName = "タスクバーでモグラたたき",
    .regionDataFailed = "It failed in reading of region data.",
    .shapeFailed = "It failed in plastic surgery of a window.",
    .faceText = "ＭＳ Ｐゴシック",
    .faceMaker = "ＭＳ Ｐ明朝",
    .faceVersion = "Times New Roman",
    .charset = 128,
    .appName = "タスクバーでモグラたたき",
    .comment = "タスクバーの上に出るモグラを数字キーでたたくゲーム",
    .summary = "タスクバーの上でモグラをたたくゲーム",
    .aboutPlay = "画面の下、パネルの上で吹き出しのモグラが待っています。Enterでラウンドが始まり、パネルの裏から10か所に25匹のモグラが次々に顔を出します。上段かテンキーの数字キーで、その場所のモグラをたたいてください。",
    .aboutScores = "1匹4点、最高100点です。上位5つの得点が日付と時刻とともに残ります。",
};

inline constexpr PlayerTexts kEnglish = {
    .language = "en",
    .prompt = "Press ENTER to start, ESC to quit!",
    .score = "You scored %1 points this round.",
    .ranked = "You made #%1 on the high scores!!!",
    .notSaved = "Your score could not be saved.",
    .laughedAt = "The moles are laughing at you!",
    .menuHiScore = "High Scores",
    .menuVersion = "About",
    .menuEnd = "Quit",
    .hiScoreLine = "#%1: %2 : %3 pts",
    .hiScoreNone = "#%1: (none)",
    .versionTitle = "About",
    .versionOk = "OK",
    .gameName = "Whack-a-Mole on the Taskbar",
    .regionDataFailed = "Could not read a window's outline.",
    .shapeFailed = "Could not give a window its outline.",
    .faceText = "Arial",
    .faceMaker = "Times New Roman",
    .faceVersion = "Times New Roman",
    .charset = 0,
    .appName = "taskmole",
    .comment = "Whack-a-mole on the strip of screen above the taskbar",
    .summary = "Whack-a-mole on the strip of screen above the taskbar",
    .aboutPlay = "A mole with a speech balloon waits at the bottom of the screen, on the panel's top edge. Enter starts a round: 25 moles rise one after another from behind the panel at ten places, and the player hits each with its digit key, on the top row or the keypad.",
    .aboutScores = "Each hit is worth 4 points, 100 at most. The five best scores are kept, with the date and time of each. The game speaks Japanese to Japanese players and English to everyone else.",
};

// Every language the game speaks. The first is the one of a system that names none.
inline constexpr std::array<const PlayerTexts*, 2> kTables = {&kJapanese, &kEnglish};
// The language of a player whose language has no table.
inline constexpr std::string_view kOtherwise = "en";

// clang-format on

namespace detail {
inline const PlayerTexts* chosen = kTables[0];
}

// The table of the player's language: the first of kTables until Use chooses one.
inline const PlayerTexts& Texts() {
  return *detail::chosen;
}
inline void Use(const PlayerTexts& table) {
  detail::chosen = &table;
}

// text with each %1 to %9 replaced by the value of that place, in one pass: a value that holds
// a % sign is put in as it is. A place with no value gives nothing.
inline std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto place = static_cast<std::size_t>(text[i + 1] - '1');
      if (place < values.size()) out += *(values.begin() + place);
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace texts
