#include "desktop/win32/win32_canvas.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "desktop/font_faces.h"
#include "desktop/win32/win32_wide.h"
#include "texts/player_texts.h"

namespace desktop::win32 {

namespace {

// A screen DC stands in for text measured on an image not made yet.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() { ReleaseDC(nullptr, dc_); }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

COLORREF ToColorRef(Argb c) {
  return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

}  // namespace

namespace {

int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FaceInstalled(const std::wstring& face) {
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  face.copy(query.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  ScreenDc screen;
  EnumFontFamiliesExW(screen.Get(), &query, &FoundFace, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// Wine measures Liberation Sans (and Arimo, its alias there) wider than it draws it unsmoothed
// at the game's sizes, and a balloon sized by it ends well past its text. Wine reaches it for
// Arial only without Tahoma, in a prefix without the font step of the README (Debian's Wine does
// not load its own Tahoma); the Japanese face, whose Latin letters measure as they draw and
// which that step gives Tahoma, stands in there instead.
bool MeasuredWrong(std::string_view face) {
  return face == "Liberation Sans" || face == "Arimo";
}

// The face to ask GDI for: the one named if it is installed, else the nearest of its kind that
// is. Windows without its Japanese fonts, and Wine, may lack the game's faces, and GDI's own
// choice by character set can be a fallback font without Latin letters.
std::wstring FaceFor(const std::string& name) {
  const std::wstring asked = Wide(name);
  if (FaceInstalled(asked)) return asked;
  for (const FontFaces& font : FontSubstitutes()) {
    if (font.name != name) continue;
    for (std::string_view substitute : font.substitutes) {
      const std::wstring face = Wide(substitute);
      if (!FaceInstalled(face)) continue;
      if (MeasuredWrong(substitute) && name != texts::kJapanese.faceText)
        return FaceFor(std::string(texts::kJapanese.faceText));
      return face;
    }
  }
  return asked;
}

}  // namespace

HFONT FontFor(const Font& font) {
  static std::vector<std::pair<Font, UniqueFont>> made;
  for (const auto& [f, handle] : made) {
    if (f == font) return handle.get();
  }
  // Points at 96 pixels an inch, unsmoothed: small text on pixel art, as the system draws it.
  const int pixels = std::max(1, static_cast<int>(font.size * 96.0f / 72.0f + 0.5f));
  const std::wstring face = FaceFor(font.name);
  HFONT handle =
      CreateFontW(-pixels, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                  static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  made.emplace_back(font, UniqueFont(handle));
  return handle;
}

PixelBuffer DibCanvas::Pixels() {
  GdiFlush();  // GDI may still hold drawing for these pixels
  return PixelBuffer{surface_.Bits(), surface_.Width(), surface_.Height(), surface_.Width()};
}

void DibCanvas::GrowTo(int width, int height) {
  width = std::max(width, surface_.Width());
  height = std::max(height, surface_.Height());
  if (width == surface_.Width() && height == surface_.Height()) return;
  DibSurface next(width, height);
  if (next.Bits() == nullptr) return;  // out of GDI resources: keep drawing on what there is
  GdiFlush();
  std::fill(next.Bits(), next.Bits() + static_cast<std::size_t>(width) * height, clearColor_);
  for (int y = 0; y < surface_.Height(); ++y) {
    std::memcpy(next.Bits() + static_cast<std::size_t>(y) * width,
                surface_.Bits() + static_cast<std::size_t>(y) * surface_.Width(),
                static_cast<std::size_t>(surface_.Width()) * sizeof(Argb));
  }
  surface_ = std::move(next);
}

void DibCanvas::CopyFrom(const DibCanvas& other, int width, int height) {
  clearColor_ = other.clearColor_;
  GrowTo(width, height);
  GdiFlush();
  const int rows = std::min({height, other.Height(), Height()});
  const int cols = std::min({width, other.Width(), Width()});
  for (int y = 0; y < rows; ++y) {
    std::memcpy(surface_.Bits() + static_cast<std::size_t>(y) * Width(),
                other.surface_.Bits() + static_cast<std::size_t>(y) * other.Width(),
                static_cast<std::size_t>(cols) * sizeof(Argb));
  }
}

void DibCanvas::Clear(Argb color) {
  clearColor_ = color;
  GdiFlush();
  std::fill(
      surface_.Bits(),
      surface_.Bits() + static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height()),
      color);
}

void DibCanvas::Text(int x, int y, const Font& font, Argb color, std::string_view utf8) {
  HDC dc = Dc();
  if (dc == nullptr) return;
  if (Clip()) {
    UniqueRegion clip = MakeRegion(*Clip());
    SelectClipRgn(dc, clip.get());  // the DC takes a copy
  }
  Selected selected(dc, FontFor(font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ToColorRef(color));
  const std::wstring text = Wide(utf8);
  TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
  if (Clip()) SelectClipRgn(dc, nullptr);
}

int DibCanvas::TextWidth(const Font& font, std::string_view utf8) {
  ScreenDc screen;
  HDC dc = Dc() != nullptr ? Dc() : screen.Get();
  Selected selected(dc, FontFor(font));
  const std::wstring text = Wide(utf8);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

int DibCanvas::TextHeight(const Font& font) {
  ScreenDc screen;
  HDC dc = Dc() != nullptr ? Dc() : screen.Get();
  Selected selected(dc, FontFor(font));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  return metrics.tmHeight;
}

}  // namespace desktop::win32
