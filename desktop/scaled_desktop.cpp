/*
 * Wraps another desktop so that callers work in logical pixels while the one below works in device
 * pixels. Coordinates going down are multiplied by the scale; mouse positions, text sizes and
 * screen measures coming back are divided, each with the rounding its use needs. Events reach the
 * game through one adapter per window, and drawing goes through a ScaledCanvas per window, all
 * sharing one cache of stretched pictures. Adapters and canvases are looked up by the device's own
 * window ids and must outlive the device's window, so they are dropped only in ReleaseDestroyed.
 */
#include "desktop/scaled_desktop.h"

#include <algorithm>
#include <cstdlib>

#include "desktop/raster.h"

namespace desktop {

namespace {

// Rounded towards minus infinity, so that a device pixel left of or above the origin belongs
// to the logical pixel -1, as it does when the logical one is stretched.
int FloorDiv(int v, int d) {
  // Plain division truncates towards zero and would put -1 in pixel 0. With d = 3, -1 and -3 give
  // -1, and -4 gives -(6 / 3) = -2.
  return v >= 0 ? v / d : -((-v + d - 1) / d);
}
int CeilDiv(int v, int d) {
  // Negating twice turns the floor into a ceiling: 7 over 3 becomes -FloorDiv(-7, 3) = 3.
  return -FloorDiv(-v, d);
}

}  // namespace

const Picture& StretchedPictures::Get(const Picture& source) {
  // A first request inserts a blank entry, which the check for empty stretched pixels sends on to
  // be filled. Map entries do not move, so a returned reference survives later insertions, but its
  // content is replaced when the picture at that address changes.
  Entry& e = cache_[&source];
  if (e.source.width == source.width && e.source.height == source.height &&
      e.source.pixels == source.pixels && !e.stretched.pixels.empty()) {
    return e.stretched;
  }
  e.source = source;
  e.stretched.width = source.width * scale_;
  e.stretched.height = source.height * scale_;
  e.stretched.pixels.resize(static_cast<std::size_t>(e.stretched.width) *
                            static_cast<std::size_t>(e.stretched.height));
  for (int y = 0; y < e.stretched.height; ++y) {
    for (int x = 0; x < e.stretched.width; ++x) {
      // Integer division repeats each source pixel: at scale 3, columns 0 to 2 read source column
      // 0 and columns 3 to 5 read column 1.
      e.stretched.pixels[static_cast<std::size_t>(y * e.stretched.width + x)] =
          source.At(x / scale_, y / scale_);
    }
  }
  return e.stretched;
}

// --- the canvas ---

void ScaledCanvas::Fill(const Rect& r, Argb color) {
  device_->Fill(Rect{r.left * scale_, r.top * scale_, r.right * scale_, r.bottom * scale_}, color);
}

void ScaledCanvas::Line(int x1, int y1, int x2, int y2, Argb color, int width) {
  // The logical line's own pixels, each a square: a line drawn at the device's size would
  // take other steps on a slope.
  LinePixels(x1, y1, x2, y2, width, [&](int x, int y) {
    // The width stays logical, since LinePixels has already widened the line. At scale 3, pixel
    // (2, 1) fills x 6 to 9 and y 3 to 6, right and bottom exclusive, so neighbouring squares meet
    // without a gap.
    device_->Fill(Rect{x * scale_, y * scale_, (x + 1) * scale_, (y + 1) * scale_}, color);
  });
}

Font ScaledCanvas::Larger(const Font& font) const {
  Font f = font;
  f.size *= static_cast<float>(scale_);
  return f;
}

void ScaledCanvas::Text(int x, int y, const Font& font, Argb color, std::string_view utf8) {
  device_->Text(x * scale_, y * scale_, Larger(font), color, utf8);
}

// Rounded up: a box measured for the text holds it.
int ScaledCanvas::TextWidth(const Font& font, std::string_view utf8) {
  // At scale 3 a device width of 31 gives 11 logical pixels, or 33 device pixels; rounding down
  // would give 30 and cut the text.
  return CeilDiv(device_->TextWidth(Larger(font), utf8), scale_);
}
int ScaledCanvas::TextHeight(const Font& font) {
  return CeilDiv(device_->TextHeight(Larger(font)), scale_);
}

void ScaledCanvas::Blit(int x, int y, const Picture& picture) {
  device_->Blit(x * scale_, y * scale_, pictures_.Get(picture));
}

void ScaledCanvas::SetClip(const std::optional<Region>& clip) {
  // No clip stays no clip; it must not turn into an empty region, which is a different value.
  device_->SetClip(clip ? std::optional(clip->Scaled(scale_)) : std::nullopt);
}

// --- what a window reports, back in logical pixels ---

class ScaledDesktop::Events final : public WindowEvents {
 public:
  Events(WindowEvents& game, int scale, StretchedPictures& pictures)
      : game_(game), scale_(scale), pictures_(pictures) {}
  void PaintOverlay(Canvas& screen) override {
    // The wrapper lives for this one call, but the picture cache it uses belongs to the desktop,
    // so stretched pictures are kept between paints.
    ScaledCanvas logical(screen, scale_, pictures_);
    game_.PaintOverlay(logical);
  }
  void MouseDown(int button, int shift, int x, int y) override {
    game_.MouseDown(button, shift, FloorDiv(x, scale_), FloorDiv(y, scale_));
  }
  void CloseRequested() override { game_.CloseRequested(); }
  void DialogKey(int virtualKey) override { game_.DialogKey(virtualKey); }

 private:
  WindowEvents& game_;
  int scale_;
  StretchedPictures& pictures_;
};

// --- the desktop ---

ScaledDesktop::ScaledDesktop(Platform& device, int scale)
    : device_(device), scale_(std::max(1, scale)), pictures_(scale_) {}

// Defined here because destroying the events_ map needs the complete Events class, which the
// header only declares.
ScaledDesktop::~ScaledDesktop() = default;

Rect ScaledDesktop::ToDevice(const Rect& r) const {
  return Rect{r.left * scale_, r.top * scale_, r.right * scale_, r.bottom * scale_};
}

Rect ScaledDesktop::InsideToLogical(const Rect& d) const {
  // Near edges round up and far edges down: at scale 3, device 10 to 100 becomes 4 to 33, which is
  // device 12 to 99. An area holding no whole logical pixel comes out empty.
  return Rect{CeilDiv(d.left, scale_), CeilDiv(d.top, scale_), FloorDiv(d.right, scale_),
              FloorDiv(d.bottom, scale_)};
}

int ScaledDesktop::ToLogical(int devicePx) const {
  return FloorDiv(devicePx, scale_);
}

WindowId ScaledDesktop::CreateWindow(const WindowSpec& spec) {
  WindowSpec device = spec;
  std::unique_ptr<Events> events;
  if (spec.events != nullptr) {
    // The device gets the adapter's address before the window id is known, so the local pointer
    // owns it until it can be filed under that id. Moving the unique_ptr leaves the adapter where
    // it is.
    events = std::make_unique<Events>(*spec.events, scale_, pictures_);
    device.events = events.get();
  }
  const WindowId w = device_.CreateWindow(device);
  if (events) events_[w] = std::move(events);
  return w;
}

void ScaledDesktop::DestroyWindow(WindowId w) {
  device_.DestroyWindow(w);
  destroyed_.push_back(w);
}

void ScaledDesktop::ReleaseDestroyed() {
  // The device lets go of its windows first; erasing an adapter earlier would leave the device's
  // window with a dangling events pointer.
  device_.ReleaseDestroyed();
  for (WindowId w : destroyed_) {
    events_.erase(w);
    canvases_.erase(w);
  }
  destroyed_.clear();
}

void ScaledDesktop::SetGeometry(WindowId w, const Rect& r) {
  device_.SetGeometry(w, ToDevice(r));
}

bool ScaledDesktop::SetRegion(WindowId w, const std::optional<Region>& region) {
  return device_.SetRegion(w, region ? std::optional(region->Scaled(scale_)) : std::nullopt);
}

Canvas& ScaledDesktop::Image(WindowId w) {
  Canvas& device = device_.Image(w);
  std::unique_ptr<ScaledCanvas>& canvas = canvases_[w];
  if (!canvas) canvas = std::make_unique<ScaledCanvas>(device, scale_, pictures_);
  // The wrapper is kept so that callers get the same object each time, while the device canvas
  // beneath is looked up afresh on each call.
  canvas->Retarget(device);
  return *canvas;
}

WindowId ScaledDesktop::CreateButton(WindowId parent, const Rect& r, std::string_view caption,
                                     bool isDefault, std::function<void()> onClick) {
  return device_.CreateButton(parent, ToDevice(r), caption, isDefault, std::move(onClick));
}

ScreenInfo ScaledDesktop::Screen() {
  ScreenInfo s = device_.Screen();
  s.widthPx = ToLogical(s.widthPx);
  s.heightPx = ToLogical(s.heightPx);
  return s;  // still 15 twips a logical pixel: the game's rules do not change
}

std::optional<Rect> ScaledDesktop::UsableArea() {
  const std::optional<Rect> area = device_.UsableArea();
  if (!area) return std::nullopt;
  return InsideToLogical(*area);
}

void ScaledDesktop::EndProcess() {
  device_.EndProcess();
  std::_Exit(0);  // not reached: a front end's end does not return
}

void ScaledDesktop::EndProcessFailed(std::string_view why) {
  device_.EndProcessFailed(why);
  std::_Exit(1);  // not reached
}

}  // namespace desktop
