/*
 * Builds a speech balloon sized to its text from two end pieces and a rectangular body, united
 * into one window region. The ends get their outline from a black layer cut to thin regions, while
 * the top and bottom edges are lines drawn on the window. The text is measured first because the
 * piece offsets and the body depend on its width.
 */
#include "shape/talk_balloon.h"

#include <optional>

#include "runtime/runtime.h"
#include "runtime/twips.h"
#include "shape/region_tables.h"
#include "shape/shaping.h"
#include "texts/player_texts.h"

namespace shape {

using desktop::Region;
using runtime::IntDiv;

namespace {

constexpr float kBalloonHeight = 270;
constexpr float kTailEnd = 120;   // an end piece with a tail, in twips
constexpr float kPlainEnd = 105;  // an end piece without one

struct SidePieces {
  int fill1, fill2, outline1, outline2;
  double fill2At, outline2At;  // past the text width
  double bodyLeft, lineStart;
};

}  // namespace

void MakeRGNTalkWindow(runtime::Form& window, std::string_view text, double x, double y, int side) {
  window.Cls();
  if (RGN_TalkDataReady != -1) {
    // RGN_ApplyShape fills only the picture table, so the balloon pieces must be in place before
    // its first call below.
    RGN_InitTalkData();
    RGN_TalkDataReady = -1;
  }
  y -= kBalloonHeight;
  window.SetCaption("MakeRGNTalkWindowTitle");
  window.FontRef().name = texts::Texts().faceText;
  window.FontRef().charset = texts::Texts().charset;
  window.FontRef().size = 8.25f;
  // Measured after the font is set, so the width fits the text as printed.
  const float tw = window.TextWidth(text);
  window.SetWidth(tw + kTailEnd + kPlainEnd);
  window.SetHeight(kBalloonHeight);
  const double tx = runtime::RoundHalfEven(runtime::TwipsPerPixelX());
  const double ty = runtime::RoundHalfEven(runtime::TwipsPerPixelY());

  runtime::PictureBox& layer = window.AddPictureBox(std::string(kTalkOutlineLayer));
  layer.SetWidth(tw + kTailEnd + kPlainEnd);
  layer.SetBackColor(desktop::Rgb(0, 0, 0));
  layer.SetVisible(true);

  window.SetBackColor(desktop::Rgb(255, 255, 255));

  std::optional<SidePieces> pieces;
  if (side == 0) {
    pieces =
        SidePieces{10000, 10001, 10004, 10005, tw + kTailEnd, tw + kTailEnd, kTailEnd, kTailEnd};
  } else if (side == 1) {
    pieces = SidePieces{10002, 10003, 10006, 10007, tw + kPlainEnd, tw + 118, kPlainEnd, kPlainEnd};
  }

  std::optional<Region> body;
  if (pieces) {
    // Replaces any region left from an earlier call; the second piece is then added to it.
    RGN_ApplyShape(pieces->fill1, window, kSetRegion, 0, 0, false);
    RGN_ApplyShape(pieces->fill2, window, kSetRegion, pieces->fill2At, 0, true);
    // At 15 twips per pixel, side 0 and a text 600 twips wide, this is {8, 1, 48, 16}: it ends
    // where the right piece starts, at 720 twips.
    body = Region::FromRect(
        desktop::Rect{IntDiv(pieces->bodyLeft, tx), 1, IntDiv(tw, tx) + IntDiv(kTailEnd, tx), 16});
    RGN_ApplyShape(pieces->outline1, layer, kSetRegion, 0, 0, false);
    RGN_ApplyShape(pieces->outline2, layer, kSetRegion, pieces->outline2At, 0, true);
    const float lineStart = static_cast<float>(pieces->lineStart);
    const float top = static_cast<float>(ty);
    const float bottom = window.Height() - static_cast<float>(3 * ty);
    // The lines come after the window's shapes because each RGN_ApplyShape call clears the window.
    window.Line(lineStart, top, window.Width() - kPlainEnd, top, desktop::Rgb(0, 0, 0));
    window.Line(lineStart, bottom, window.Width() - kPlainEnd, bottom, desktop::Rgb(0, 0, 0));
  }

  // The body joins the two ends; the window owns the result. A failure here is not reported:
  // the balloon keeps the region it had.
  if (body) {
    const Region current = window.WindowRgn().value_or(Region{});
    window.SetWindowRgn(current.Union(*body));
  } else {
    // A side other than 0 or 1 ends here, with no region.
    window.SetWindowRgn(std::nullopt);
  }

  if (side == 1) x -= window.Width();
  window.SetForeColor(desktop::Rgb(0, 0, 0));
  window.currentY = 52;
  window.currentX = 128;
  window.Print(text);
  window.Move(static_cast<float>(x), static_cast<float>(y));
  window.Show();
  runtime::DoEvents();
}

}  // namespace shape
