#pragma once
// Everything the player reads, in one table: the prompt, the results, the menu, the version
// dialog, the faces they are drawn in, and what the packages say of the game. The program takes
// its texts from here, and the build reads the same lines for the packages
// (cmake/texts.cmake): each text stays on one line, `inline constexpr std::string_view kName =
// "text";`. In a text, %1, %2 ... stand for what Fill puts there.
#include <initializer_list>
#include <string>
#include <string_view>

namespace texts {

// clang-format off

// The program's name: the title of its message boxes, and its name in the packages.
inline constexpr std::string_view kAppTitle = "taskmole";

// The speech balloon at the start.
inline constexpr std::string_view kPrompt = "ENTERキーでスタート,ESCキーで終了です！";

// The result box: %1 the points, the rank; its paragraphs are parted by kParagraphBreak.
inline constexpr std::string_view kScore = "今回の得点は %1 点でした。";
inline constexpr std::string_view kRanked = "%1位にランクされました！！！";
inline constexpr std::string_view kNotSaved = "記録を保存できませんでした。";
inline constexpr std::string_view kLaughedAt = "モグラに笑われますぞ！";
inline constexpr std::string_view kParagraphBreak = "\r\n\r\n";

// The pop-up menu. A line of the high-score table: %1 the rank, %2 the date, %3 the points.
inline constexpr std::string_view kMenuHiScore = "ハイスコア";
inline constexpr std::string_view kMenuVersion = "バージョン情報";
inline constexpr std::string_view kMenuEnd = "終了";
inline constexpr std::string_view kHiScoreLine = "%1位:%2 : %3点";
inline constexpr std::string_view kHiScoreNone = "%1位:(なし)";

// The version dialog.
inline constexpr std::string_view kVersionTitle = "バージョン情報";
inline constexpr std::string_view kVersionOk = "OK";
inline constexpr std::string_view kVersionMaker = "Tarvolin";
inline constexpr std::string_view kVersionNumber = "Version 1.0.0";
inline constexpr std::string_view kGameName = "タスクバーでモグラたたき";

// The faces the texts are drawn in, as the game asks for them (desktop/font_faces.cpp names
// what stands in for each where a system lacks it).
inline constexpr std::string_view kFaceGothic = "ＭＳ Ｐゴシック";  // every text but these two:
inline constexpr std::string_view kFaceMincho = "ＭＳ Ｐ明朝";      // the dialog's maker
inline constexpr std::string_view kFaceVersion = "Times New Roman";  // the dialog's version

// What the packages say of the game besides kGameName: the menu entry's comment, the
// software centres' summary.
inline constexpr std::string_view kComment = "Whack-a-mole on the strip of screen above the taskbar";
inline constexpr std::string_view kCommentJa = "タスクバーの上に出るモグラを数字キーでたたくゲーム";
inline constexpr std::string_view kSummaryJa = "タスクバーの上でモグラをたたくゲーム";

// clang-format on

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
