// The fake desktop's canvas: pixels in memory, texts recorded instead of drawn.
#include <algorithm>

#include "desktop/fake/fake_desktop.h"

namespace desktop::fake {

void FakeCanvas::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  std::vector<Argb> next(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                         clearColor_);
  for (int y = 0; y < std::min(height, height_); ++y) {
    for (int x = 0; x < std::min(width, width_); ++x) {
      next[static_cast<std::size_t>(y * width + x)] =
          pixels_[static_cast<std::size_t>(y * width_ + x)];
    }
  }
  pixels_ = std::move(next);
  width_ = width;
  height_ = height;
}

Argb FakeCanvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clearColor_;
  return pixels_[static_cast<std::size_t>(y * width_ + x)];
}

int FakeCanvas::MeasureText(std::string_view utf8) {
  int width = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte of a character already counted
    width += c < 0x80 ? 5 : 10;
  }
  return width;
}

PixelBuffer FakeCanvas::Pixels() {
  return PixelBuffer{pixels_.data(), width_, height_, width_};
}

void FakeCanvas::Clear(Argb color) {
  clearColor_ = color;
  std::fill(pixels_.begin(), pixels_.end(), color);
  texts_.clear();
}

void FakeCanvas::Text(int x, int y, const Font& font, Argb color, std::string_view utf8) {
  texts_.push_back(TextRun{x, y, font, color, std::string(utf8)});
}

namespace {
// The metrics are those of the game's 8- to 10-point faces; a face about twice that (text on a
// desktop at scale 2) measures twice as large, in whole steps, as a real face nearly does.
int SizeSteps(const Font& font) {
  return std::max(1, static_cast<int>(font.size / 9.0f + 0.5f));
}
}  // namespace

int FakeCanvas::TextWidth(const Font& font, std::string_view utf8) {
  return MeasureText(utf8) * SizeSteps(font);
}
int FakeCanvas::TextHeight(const Font& font) {
  return 12 * SizeSteps(font);
}

void FakeCanvas::CopyFrom(const FakeCanvas& other) {
  width_ = other.width_;
  height_ = other.height_;
  clearColor_ = other.clearColor_;
  pixels_ = other.pixels_;
  texts_ = other.texts_;
  ClearClip();
}

}  // namespace desktop::fake
