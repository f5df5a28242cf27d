#include <algorithm>
#include <cstdlib>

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

void FakeCanvas::Put(int x, int y, Argb color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (clip_ && !clip_->Contains(x, y)) return;
  pixels_[static_cast<std::size_t>(y * width_ + x)] = color;
}

void FakeCanvas::Clear(Argb color) {
  clearColor_ = color;
  std::fill(pixels_.begin(), pixels_.end(), color);
  texts_.clear();
}

void FakeCanvas::Fill(const Rect& r, Argb color) {
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x)
      Put(x, y, color);
  }
}

void FakeCanvas::Line(int x1, int y1, int x2, int y2, Argb color, int width) {
  // Bresenham without the end point; a wider pen is a square centred on each point.
  const int w = std::max(1, width);
  const int off = w / 2;
  auto plot = [&](int x, int y) {
    for (int dy = 0; dy < w; ++dy) {
      for (int dx = 0; dx < w; ++dx)
        Put(x - off + dx, y - off + dy, color);
    }
  };
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    plot(x, y);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void FakeCanvas::Text(int x, int y, const Font& font, Argb color, std::string_view utf8) {
  texts_.push_back(TextRun{x, y, font, color, std::string(utf8)});
}

int FakeCanvas::TextWidth(const Font&, std::string_view utf8) {
  return MeasureText(utf8);
}
int FakeCanvas::TextHeight(const Font&) {
  return 12;
}

void FakeCanvas::Blit(int x, int y, const Picture& picture) {
  for (int py = 0; py < picture.height; ++py) {
    for (int px = 0; px < picture.width; ++px) {
      const Argb c = picture.At(px, py);
      if ((c >> 24) != 0) Put(x + px, y + py, c);
    }
  }
}

void FakeCanvas::SetClip(const std::optional<Region>& clip) {
  clip_ = clip;
}

void FakeCanvas::CopyFrom(const FakeCanvas& other) {
  width_ = other.width_;
  height_ = other.height_;
  clearColor_ = other.clearColor_;
  pixels_ = other.pixels_;
  texts_ = other.texts_;
  clip_.reset();
}

}  // namespace desktop::fake
