#pragma once
// Drawing surface of a window: its persistent image, or the screen while it is repainted.
// Coordinates are pixels relative to the window's top-left corner.
#include <optional>
#include <string>
#include <string_view>

#include "desktop/picture.h"
#include "desktop/region.h"
#include "texts/player_texts.h"

namespace desktop {

struct Font {
  std::string name = std::string(texts::Texts().faceText);
  float size = 9.0f;  // points
  bool bold = false;
  int charset = texts::Texts().charset;  // only a hint to the front end

  bool operator==(const Font&) const = default;
};

enum class TextAlign { Left, Center, Right };

class Canvas {
 public:
  virtual ~Canvas() = default;

  // The whole surface to one colour; a surface that later grows fills the new part with it.
  virtual void Clear(Argb color) = 0;
  virtual void Fill(const Rect& r, Argb color) = 0;
  // A line from (x1, y1) to (x2, y2), the end point not drawn, width pixels thick.
  virtual void Line(int x1, int y1, int x2, int y2, Argb color, int width) = 0;
  // Text on one line, (x, y) the top-left corner of its cell.
  virtual void Text(int x, int y, const Font& font, Argb color, std::string_view utf8) = 0;
  virtual int TextWidth(const Font& font, std::string_view utf8) = 0;
  virtual int TextHeight(const Font& font) = 0;
  // A picture at its own size; pixels with alpha 0 are left alone.
  virtual void Blit(int x, int y, const Picture& picture) = 0;
  // Every later drawing is cut to this region (a copy is kept); nullopt removes the clip.
  virtual void SetClip(const std::optional<Region>& clip) = 0;
};

}  // namespace desktop
