/*
 * Keeps a window's picture in a QImage and turns the game's fonts, regions and pictures into Qt's
 * types. Pixels() hands out the image's own memory, while text goes through a QPainter onto the
 * same image. Clear() remembers its colour for GrowTo() to fill new area with. Drawing and
 * measuring text both build the font with ToQFont(), so the measures fit what is drawn.
 */
#include "desktop/x11/qt_canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "desktop/font_faces.h"

namespace desktop::x11 {

void InstallFontSubstitutes() {
  for (const FontFaces& font : FontSubstitutes()) {
    QStringList faces;
    for (std::string_view face : font.substitutes)
      faces << QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
    QFont::insertSubstitutions(
        QString::fromUtf8(font.name.data(), static_cast<qsizetype>(font.name.size())), faces);
  }
}

QFont ToQFont(const Font& font) {
  QFont f(QString::fromUtf8(font.name));
  // Points become pixels at 96/72, rounded to the nearest: size 9 gives 12, size 8 gives 10.67 and
  // so 11. The floor is 1 because Qt refuses a pixel size of zero or less.
  f.setPixelSize(std::max(1, static_cast<int>(font.size * 96.0f / 72.0f + 0.5f)));
  f.setBold(font.bold);
  // Small text on this game's pixel art reads best unsmoothed, as the system font draws it.
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

QRegion ToQRegion(const Region& region) {
  QRegion out;
  for (const Rect& r : region.Rects())
    out += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return out;
}

QImage ToQImage(const Picture& picture) {
  QImage image(picture.width, picture.height, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.width; ++x)
      row[x] = picture.At(x, y);
  }
  return image;
}

ImageCanvas::ImageCanvas(QImage image, Argb clearColor) : image_(std::move(image)) {
  clearColor_ = clearColor;
}

PixelBuffer ImageCanvas::Pixels() {
  // RGB32 keeps 0xFFRRGGBB in each 32-bit pixel, the layout of our colours.
  return PixelBuffer{reinterpret_cast<Argb*>(image_.bits()), image_.width(), image_.height(),
                     static_cast<int>(image_.bytesPerLine() / 4)};
}

// Never shrinks: each side keeps the larger of the old and the asked size, so a 100 by 50 image
// asked for 80 by 60 becomes 100 by 60.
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

void ImageCanvas::Clear(Argb color) {
  clearColor_ = color;
  image_.fill(QColor::fromRgba(color));
}

void ImageCanvas::Text(int x, int y, const Font& font, Argb color, std::string_view utf8) {
  if (image_.isNull()) return;
  QPainter p(&image_);
  if (Clip()) p.setClipRegion(ToQRegion(*Clip()));
  const QFont f = ToQFont(font);
  p.setFont(f);
  p.setPen(QColor::fromRgba(color));
  // drawText takes the baseline, so adding the ascent makes y the top of the line.
  p.drawText(x, y + QFontMetrics(f).ascent(),
             QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

int ImageCanvas::TextWidth(const Font& font, std::string_view utf8) {
  return QFontMetrics(ToQFont(font))
      .horizontalAdvance(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

int ImageCanvas::TextHeight(const Font& font) {
  return QFontMetrics(ToQFont(font)).height();
}

}  // namespace desktop::x11
