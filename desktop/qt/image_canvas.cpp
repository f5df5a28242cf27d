/*
 * Draws on a QImage by two routes: shapes and pictures go through a Raster laid over the image's
 * own memory, text through a QPainter. Both honour the same stored clip. GrowTo replaces the image
 * when more room is needed, so whatever points into its pixels is made anew for each operation.
 */
#include "desktop/qt/image_canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "desktop/raster.h"

namespace desktop::qt {

// Qt tries these families in order when the named one is missing.
void InstallFontSubstitutes() {
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ Ｐゴシック"),
                             {"IPAPGothic", "Noto Sans CJK JP", "VL PGothic", "sans-serif"});
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ Ｐ明朝"),
                             {"IPAPMincho", "Noto Serif CJK JP", "IPAMincho", "serif"});
  QFont::insertSubstitutions("Times New Roman",
                             {"Liberation Serif", "DejaVu Serif", "Noto Serif", "serif"});
}

QFont ToQFont(const Font& font) {
  QFont f(QString::fromUtf8(font.name));
  // Points to pixels at 96 dots per inch, rounded: 9 points give 12 pixels, 10 give 13. The
  // minimum of 1 is there because Qt rejects a pixel size of zero or less.
  f.setPixelSize(std::max(1, static_cast<int>(font.size * 96.0f / 72.0f + 0.5f)));
  f.setBold(font.bold);
  // Small text on this game's pixel art reads best unsmoothed, as the system font draws it.
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

QImage ToQImage(const Picture& picture) {
  // This format keeps the alpha byte, which an icon's transparent pixels need.
  QImage image(picture.width, picture.height, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.width; ++x)
      row[x] = picture.At(x, y);
  }
  return image;
}

ImageCanvas::ImageCanvas(QImage image, Argb clearColor)
    : image_(std::move(image)), clearColor_(clearColor) {}

// The Raster borrows the image's memory and the clip, so it must not outlive the call or be kept
// across GrowTo. `bits()` also detaches a shared QImage, so copies of it do not change. The row
// length is passed in pixels, hence the division by 4.
Raster ImageCanvas::Surface() {
  // RGB32 keeps 0xFFRRGGBB in each 32-bit pixel, the layout of our colours.
  return Raster(PixelBuffer{reinterpret_cast<Argb*>(image_.bits()), image_.width(), image_.height(),
                            static_cast<int>(image_.bytesPerLine() / 4)},
                &clip_);
}

// Neither side ever shrinks. The old pixels stay at the top left, and the new space takes the last
// clear colour.
void ImageCanvas::GrowTo(int width, int height) {
  width = std::max(width, image_.width());
  height = std::max(height, image_.height());
  if (width == image_.width() && height == image_.height()) return;
  QImage next(width, height, QImage::Format_RGB32);
  next.fill(QColor::fromRgba(clearColor_));
  if (!image_.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, image_);
  }
  image_ = std::move(next);
}

// Fills the whole image whatever the clip, and remembers the colour for later growth.
void ImageCanvas::Clear(Argb color) {
  clearColor_ = color;
  image_.fill(QColor::fromRgba(color));
}

void ImageCanvas::Fill(const Rect& r, Argb color) {
  Surface().Fill(r, color);
}

void ImageCanvas::Line(int x1, int y1, int x2, int y2, Argb color, int width) {
  Surface().Line(x1, y1, x2, y2, color, width);
}

void ImageCanvas::Blit(int x, int y, const Picture& picture) {
  Surface().Blit(x, y, picture);
}

void ImageCanvas::Text(int x, int y, const Font& font, Argb color, std::string_view utf8) {
  // A QPainter cannot paint on a null image.
  if (image_.isNull()) return;
  QPainter p(&image_);
  if (clip_) {
    QRegion clip;
    for (const Rect& r : clip_->Rects())
      clip += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    p.setClipRegion(clip);
  }
  const QFont f = ToQFont(font);
  p.setFont(f);
  p.setPen(QColor::fromRgba(color));
  // Qt places text by its baseline while `y` is the top of the line: with an ascent of 11, a `y`
  // of 20 draws at 31.
  p.drawText(x, y + QFontMetrics(f).ascent(),
             QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

// Measures with the same font conversion as Text, so widths match what is drawn.
int ImageCanvas::TextWidth(const Font& font, std::string_view utf8) {
  return QFontMetrics(ToQFont(font))
      .horizontalAdvance(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

int ImageCanvas::TextHeight(const Font& font) {
  return QFontMetrics(ToQFont(font)).height();
}

void ImageCanvas::SetClip(const std::optional<Region>& clip) {
  clip_ = clip;
}

}  // namespace desktop::qt
