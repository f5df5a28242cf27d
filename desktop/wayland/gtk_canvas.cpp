/*
 * Implements a canvas on a cairo image surface in memory. Fills, lines and pictures come from the
 * base class and write straight into the pixels that Pixels() hands out, while text is drawn on
 * the same surface by Pango through cairo. Because both write to the same memory, cairo's drawing
 * is flushed before the pixels are touched directly. Measuring and drawing text build their layout
 * with the same function, so both use the same font settings. CairoImage is the sole owner of its
 * surface reference and can be empty, which the canvas methods check for.
 */
#include "desktop/wayland/gtk_canvas.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "desktop/font_faces.h"

namespace desktop::wayland {

namespace {

// These deleters let unique_ptr release the C libraries' objects on every way out of a function.
struct LayoutFree {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
struct FontDescriptionFree {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct CairoFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// The Windows font names the game asks for, as families this desktop has.
std::string Families(const std::string& name) {
  // Pango takes a comma-separated list in order of preference, so the requested name stays first
  // and the substitutes follow. A name without an entry in the table is returned alone.
  std::string families = name;
  for (const FontFaces& font : FontSubstitutes()) {
    if (font.name != name) continue;
    for (std::string_view face : font.substitutes)
      families += "," + std::string(face);
  }
  return families;
}

// Points at 96 pixels an inch, as the game's 15 twips a pixel assume; unsmoothed, as the
// system font draws small text on pixel art.
std::unique_ptr<PangoLayout, LayoutFree> Layout(cairo_t* cr, const Font& font,
                                                std::string_view utf8) {
  std::unique_ptr<PangoLayout, LayoutFree> layout(pango_cairo_create_layout(cr));
  std::unique_ptr<PangoFontDescription, FontDescriptionFree> desc(pango_font_description_new());
  pango_font_description_set_family(desc.get(), Families(font.name).c_str());
  // An absolute size is in device units, so the screen's own resolution setting does not alter it.
  // 8 points give 10.67, rounded to 11 pixels; the lower bound of 1 keeps tiny sizes from becoming
  // zero.
  pango_font_description_set_absolute_size(
      desc.get(), std::max(1, static_cast<int>(font.size * 96.0f / 72.0f + 0.5f)) * PANGO_SCALE);
  pango_font_description_set_weight(desc.get(),
                                    font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout.get(), desc.get());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options);
  cairo_font_options_destroy(options);
  // The options were changed on the context after the layout was made from it, so the layout has
  // to be told to drop what it worked out before.
  pango_layout_context_changed(layout.get());
  // The length is passed because a string_view need not end in a null byte.
  pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
  return layout;
}

// A scratch surface for measuring.
cairo_t* Measurer() {
  // Made on the first call and kept for the life of the process. One pixel is enough, since
  // measuring draws nothing.
  static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  static cairo_t* cr = cairo_create(surface);
  return cr;
}

}  // namespace

CairoImage::CairoImage(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {}

// Takes over the caller's reference without adding one, so the caller must not destroy the surface
// afterwards.
CairoImage CairoImage::Adopt(cairo_surface_t* surface) {
  CairoImage image;
  image.surface_ = surface;
  return image;
}

CairoImage::~CairoImage() {
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

CairoImage::CairoImage(CairoImage&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)) {}

CairoImage& CairoImage::operator=(CairoImage&& other) noexcept {
  // Without this check, moving an image onto itself would destroy the surface it is meant to keep.
  if (this != &other) {
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    surface_ = std::exchange(other.surface_, nullptr);
  }
  return *this;
}

int CairoImage::Width() const {
  return surface_ != nullptr ? cairo_image_surface_get_width(surface_) : 0;
}

int CairoImage::Height() const {
  return surface_ != nullptr ? cairo_image_surface_get_height(surface_) : 0;
}

// The colour is only recorded, for use when the image grows; the pixels of the given image stay as
// they are.
ImageCanvas ImageCanvas::Over(CairoImage image, Argb clearColor) {
  ImageCanvas canvas;
  canvas.image_ = std::move(image);
  canvas.clearColor_ = clearColor;
  return canvas;
}

PixelBuffer ImageCanvas::Pixels() {
  // Without an image the buffer has no rows, so a loop over its height, as in Clear, never touches
  // the null pointer.
  if (image_.Get() == nullptr) return PixelBuffer{nullptr, 0, 0, 0};
  // Finishes any drawing cairo still holds back, so that it cannot land on top of pixels written
  // directly afterwards. The stride below is divided by 4 because cairo counts bytes and
  // PixelBuffer counts pixels.
  cairo_surface_flush(image_.Get());
  cairo_surface_mark_dirty(image_.Get());
  // RGB24 keeps 0x??RRGGBB in each 32-bit pixel, the layout of our colours.
  return PixelBuffer{reinterpret_cast<Argb*>(cairo_image_surface_get_data(image_.Get())),
                     image_.Width(), image_.Height(),
                     cairo_image_surface_get_stride(image_.Get()) / 4};
}

void ImageCanvas::GrowTo(int width, int height) {
  // Each side only grows: a 100 x 50 image asked for 80 x 70 becomes 100 x 70. When nothing grows,
  // the surface is kept; otherwise it is replaced, and pixel pointers taken earlier no longer
  // hold.
  width = std::max(width, image_.Width());
  height = std::max(height, image_.Height());
  if (width == image_.Width() && height == image_.Height()) return;
  CairoImage next(width, height);
  std::unique_ptr<cairo_t, CairoFree> cr(cairo_create(next.Get()));
  // The whole new surface gets the last clear colour first, then the old picture goes back at the
  // top left, so only the added strips show that colour.
  const Argb c = clearColor_;
  cairo_set_source_rgb(cr.get(), ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                       (c & 0xFF) / 255.0);
  cairo_paint(cr.get());
  if (image_.Get() != nullptr) {
    cairo_set_source_surface(cr.get(), image_.Get(), 0, 0);
    cairo_paint(cr.get());
  }
  image_ = std::move(next);
}

CairoImage ImageCanvas::CopyOf(int width, int height) const {
  // Cairo images start out zeroed, so whatever lies beyond the source is black, not the clear
  // colour; a smaller size cuts off the right and bottom. Sizes below 1 are raised to 1.
  CairoImage copy(std::max(1, width), std::max(1, height));
  if (image_.Get() != nullptr) {
    std::unique_ptr<cairo_t, CairoFree> cr(cairo_create(copy.Get()));
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), image_.Get(), 0, 0);
    cairo_paint(cr.get());
  }
  return copy;
}

void ImageCanvas::Clear(Argb color) {
  clearColor_ = color;
  // The clip is not consulted here. Rows are stepped by the stride but filled only to the width,
  // leaving any padding alone.
  const PixelBuffer p = Pixels();
  for (int y = 0; y < p.height; ++y)
    std::fill_n(p.pixels + static_cast<std::ptrdiff_t>(y) * p.stride, p.width, color);
}

void ImageCanvas::Text(int x, int y, const Font& font, Argb color, std::string_view utf8) {
  if (image_.Get() == nullptr) return;
  cairo_surface_flush(image_.Get());
  std::unique_ptr<cairo_t, CairoFree> cr(cairo_create(image_.Get()));
  // The rectangles form one path, so the clip is their union. A clip that is present but empty
  // lets no text through, unlike no clip at all.
  if (Clip()) {
    for (const Rect& r : Clip()->Rects())
      cairo_rectangle(cr.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr.get());
  }
  cairo_set_source_rgb(cr.get(), ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                       (color & 0xFF) / 255.0);
  auto layout = Layout(cr.get(), font, utf8);
  // The point is the top left corner of the layout, not the baseline.
  cairo_move_to(cr.get(), x, y);
  pango_cairo_show_layout(cr.get(), layout.get());
  cairo_surface_flush(image_.Get());
}

int ImageCanvas::TextWidth(const Font& font, std::string_view utf8) {
  int w = 0, h = 0;
  pango_layout_get_pixel_size(Layout(Measurer(), font, utf8).get(), &w, &h);
  return w;
}

int ImageCanvas::TextHeight(const Font& font) {
  int w = 0, h = 0;
  // A fixed sample makes the height depend on the font alone, not on the text to be drawn.
  pango_layout_get_pixel_size(Layout(Measurer(), font, "Ag").get(), &w, &h);
  return h;
}

CairoImage ToCairo(const Picture& picture) {
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
  auto* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < picture.height; ++y) {
    // The stride is in bytes, so the row is found on the byte pointer before the cast.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t p = picture.At(x, y);
      const std::uint32_t a = p >> 24;
      // Cairo's ARGB32 wants colours already multiplied by alpha; adding 127 rounds to nearest.
      // Channel 200 at alpha 128 gives 25727 / 255 = 100, alpha 255 leaves a channel unchanged and
      // alpha 0 makes it 0.
      const auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] =
          (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
    }
  }
  // The pixels were written behind cairo's back, so it must be told before the surface is used as
  // a source.
  cairo_surface_mark_dirty(s);
  return CairoImage::Adopt(s);
}

}  // namespace desktop::wayland
