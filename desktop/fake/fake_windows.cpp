// The fake desktop's windows: what the runtime does to them, and what they show.
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "desktop/fake/fake_desktop.h"

namespace desktop::fake {

// ---- windows ----

FakeWindow& FakeDesktop::Get(WindowId w) {
  // Destroyed windows stay in the map until ForgetHistory, so a hit alone is not enough: a late
  // call on a dead window throws just as one on an unknown id does.
  auto it = windows_.find(w);
  if (it == windows_.end() || it->second->destroyed) {
    throw std::logic_error("a call on a window that does not exist");
  }
  return *it->second;
}

// Unlike Get, this also returns windows already destroyed, so their last state can be read;
// nullptr means the id was not given out or its entry has been forgotten.
const FakeWindow* FakeDesktop::Window(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

// With several live windows of one name, the last in the map's order wins.
const FakeWindow* FakeDesktop::Find(const std::string& name) const {
  const FakeWindow* found = nullptr;
  for (const auto& [id, w] : windows_) {
    if (!w->destroyed && w->spec.name == name) found = w.get();
  }
  return found;
}

// A parent of 0 yields the top-level windows.
std::vector<const FakeWindow*> FakeDesktop::Children(WindowId parent) const {
  std::vector<const FakeWindow*> out;
  for (const auto& [id, w] : windows_) {
    if (!w->destroyed && w->spec.parent == parent) out.push_back(w.get());
  }
  return out;
}

std::vector<const FakeWindow*> FakeDesktop::LiveWindows() const {
  std::vector<const FakeWindow*> out;
  for (const auto& [id, w] : windows_) {
    if (!w->destroyed) out.push_back(w.get());
  }
  return out;
}

// Frees the destroyed windows for good, so pointers to them from Window() must not be used
// afterwards. Live windows keep their entries and ids.
void FakeDesktop::ForgetHistory() {
  events_.clear();
  std::erase_if(windows_, [](const auto& entry) { return entry.second->destroyed; });
}

void FakeDesktop::Log(const FakeWindow& w, WindowEvent::Kind kind) {
  events_.push_back(WindowEvent{now_, w.spec.name, kind, w.rect});
}

WindowId FakeDesktop::CreateWindow(const WindowSpec& spec) {
  auto w = std::make_unique<FakeWindow>();
  w->id = nextId_++;
  w->spec = spec;
  w->caption = spec.caption;
  const WindowId id = w->id;
  // Logged before the move below, which leaves `w` null. The geometry is not set yet, so the event
  // carries the default rectangle.
  Log(*w, WindowEvent::Created);
  windows_[id] = std::move(w);
  return id;
}

void FakeDesktop::DestroyWindow(WindowId w) {
  FakeWindow& win = Get(w);
  // Children go first, so their Destroyed events precede the parent's. The recursion only flags
  // entries and erases none, which keeps this loop's iterators and the reference `win` valid.
  for (auto& [id, child] : windows_) {
    if (!child->destroyed && child->spec.parent == w) DestroyWindow(id);
  }
  win.destroyed = true;
  win.visible = false;
  win.onClick = nullptr;
  Log(win, WindowEvent::Destroyed);
}

void FakeDesktop::SetGeometry(WindowId w, const Rect& r) {
  FakeWindow& win = Get(w);
  // Setting the same rectangle again logs no event and costs no time.
  if (win.rect == r) return;
  win.rect = r;
  Log(win, WindowEvent::Moved);
  // The clock advances after the event is logged, so the event bears the time the move began: at
  // 100 with a cost of 3, it is logged at 100 and the clock then goes to 103.
  if (moveCostMs_ > 0) AdvanceTo(now_ + static_cast<std::uint32_t>(moveCostMs_));
}

bool FakeDesktop::SetRegion(WindowId w, const std::optional<Region>& region) {
  FakeWindow& win = Get(w);
  // A counter of 2 lets two calls succeed, then refuses each later one while it stays at 0; a
  // negative counter sets no limit. A refusal keeps the old region and logs nothing.
  if (regionFailAfter_ == 0) return false;
  if (regionFailAfter_ > 0) --regionFailAfter_;
  win.region = region;
  Log(win, WindowEvent::Shaped);
  return true;
}

void FakeDesktop::Show(WindowId w) {
  FakeWindow& win = Get(w);
  win.visible = true;
  // Each Show takes a new highest number, so showing a window that is already visible raises it
  // above the others. Hide leaves the number alone.
  win.zOrder = ++zCounter_;
  Log(win, WindowEvent::Shown);
}

void FakeDesktop::Hide(WindowId w) {
  FakeWindow& win = Get(w);
  win.visible = false;
  Log(win, WindowEvent::Hidden);
}

// Changes only the current caption; `spec.caption` keeps the one given at creation.
void FakeDesktop::SetCaption(WindowId w, std::string_view caption) {
  Get(w).caption = caption;
}
void FakeDesktop::SetIcon(WindowId w, const Picture&) {
  Get(w).hasIcon = true;
}

Canvas& FakeDesktop::Image(WindowId w) {
  FakeWindow& win = Get(w);
  // The image only grows: a window shrunk from 300 to 200 pixels wide keeps a 300 pixel image, and
  // what was drawn there survives.
  const int width = std::max(win.image.Width(), win.rect.right - win.rect.left);
  const int height = std::max(win.image.Height(), win.rect.bottom - win.rect.top);
  win.image.Resize(width, height);
  return win.image;
}

void FakeDesktop::Invalidate(WindowId w) {
  // Only checks that the window exists. SeenWindow paints the overlay anew on each call, so there
  // is no stale state to mark.
  Get(w);
}

WindowId FakeDesktop::CreateButton(WindowId parent, const Rect& r, std::string_view caption,
                                   bool isDefault, std::function<void()> onClick) {
  WindowSpec spec;
  spec.name = Get(parent).spec.name + ".button";
  spec.style = WindowStyle::Child;
  spec.parent = parent;
  spec.caption = std::string(caption);
  const WindowId id = CreateWindow(spec);
  // The fields are set directly rather than through SetGeometry and Show, so a button logs a
  // Created event but no Moved or Shown, takes no move time and gets no stacking number.
  FakeWindow& b = Get(id);
  b.rect = r;
  b.visible = true;
  b.isButton = true;
  b.isDefault = isDefault;
  b.onClick = std::move(onClick);
  return id;
}

// A child's rectangle is relative to its parent, so the offsets add up along the chain: a child at
// left 10 in a parent at left 200 comes out at 210.
Rect FakeDesktop::ScreenRect(const FakeWindow& w) const {
  Rect r = w.rect;
  if (w.spec.parent != 0) {
    if (const FakeWindow* p = Window(w.spec.parent)) {
      const Rect pr = ScreenRect(*p);
      r = Rect{r.left + pr.left, r.top + pr.top, r.right + pr.left, r.bottom + pr.top};
    }
  }
  return r;
}

const FakeWindow* FakeDesktop::HitTest(int x, int y) const {
  const FakeWindow* best = nullptr;
  for (const auto& [id, w] : windows_) {
    // Only top-level windows are candidates; a point on a button finds the window that holds it.
    if (w->destroyed || !w->visible || w->spec.parent != 0) continue;
    const Rect& r = w->rect;
    // Right and bottom are exclusive: a window from 100 to 150 is hit at 149 but not at 150.
    if (x < r.left || y < r.top || x >= r.right || y >= r.bottom) continue;
    // Regions are in window pixels, hence the shift by the window's corner. A point cut out by the
    // region falls through to the windows below.
    if (w->region && !w->region->Contains(x - r.left, y - r.top)) continue;
    if (best == nullptr || w->zOrder > best->zOrder) best = w.get();
  }
  return best;
}

// ---- what a window shows ----

FakeDesktop::Shown FakeDesktop::Seen(const std::string& name) const {
  // Find skips destroyed windows, so a name whose windows are all gone throws here, while
  // SeenWindow accepts an id as long as its entry is held.
  const FakeWindow* w = Find(name);
  if (w == nullptr) throw std::logic_error("no window of that name: " + name);
  return SeenWindow(w->id);
}

FakeDesktop::Shown FakeDesktop::SeenWindow(WindowId id) const {
  const FakeWindow* w = Window(id);
  if (w == nullptr) throw std::logic_error("no such window");
  Shown out;
  out.width = w->rect.right - w->rect.left;
  out.height = w->rect.bottom - w->rect.top;
  // The overlay is painted on a copy, so it does not end up in the persistent image and pile up
  // from one look to the next.
  FakeCanvas screen;
  screen.CopyFrom(w->image);
  // The image grows only when Image() is called, so it may still be smaller than the window;
  // without this the loop below would read past its edge.
  screen.Resize(std::max(screen.Width(), out.width), std::max(screen.Height(), out.height));
  if (w->spec.events != nullptr) w->spec.events->PaintOverlay(screen);
  out.pixels.resize(static_cast<std::size_t>(out.width * out.height));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Pixels outside the region stay unset, which Screenshot takes as nothing to draw. The texts
      // below get no such filter.
      if (w->region && !w->region->Contains(x, y)) continue;
      out.pixels[static_cast<std::size_t>(y * out.width + x)] = screen.At(x, y);
    }
  }
  out.texts = screen.Texts();
  return out;
}

Picture FakeDesktop::Screenshot(Argb desktopColor) const {
  Picture shot;
  shot.width = screen_.widthPx;
  shot.height = screen_.heightPx;
  shot.pixels.assign(static_cast<std::size_t>(shot.width * shot.height), desktopColor);
  std::vector<const FakeWindow*> stack;
  for (const auto& [id, w] : windows_) {
    if (!w->destroyed && w->visible && w->spec.parent == 0) stack.push_back(w.get());
  }
  // Lowest first, so that higher windows overwrite what they cover.
  std::sort(stack.begin(), stack.end(),
            [](const FakeWindow* a, const FakeWindow* b) { return a->zOrder < b->zOrder; });
  // A child shows only inside its parent's outline.
  std::function<void(const FakeWindow&, int, int, const FakeWindow*)> paint =
      [&](const FakeWindow& w, int ox, int oy, const FakeWindow* parent) {
        // `ox`, `oy` are the screen position of the parent's corner, and `px`, `py` are in the
        // parent's pixels, which its region uses too. For a parent at 100 and a child at left 8,
        // column 2 gives `px` 10 and `sx` 110.
        const Shown seen = SeenWindow(w.id);
        for (int y = 0; y < seen.height; ++y) {
          for (int x = 0; x < seen.width; ++x) {
            const int px = w.rect.left + x, py = w.rect.top + y;
            if (parent != nullptr && parent->region && !parent->region->Contains(px, py)) continue;
            const int sx = ox + px, sy = oy + py;
            if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) continue;
            if (auto c = seen.At(x, y)) {
              shot.pixels[static_cast<std::size_t>(sy * shot.width + sx)] = *c;
            }
          }
        }
        // Children are painted after their parent's pixels so that they lie on top, and in the
        // map's order, since zOrder is sorted for top-level windows only.
        for (const FakeWindow* child : Children(w.id)) {
          if (child->visible) paint(*child, ox + w.rect.left, oy + w.rect.top, &w);
        }
      };
  for (const FakeWindow* w : stack)
    paint(*w, 0, 0, nullptr);
  return shot;
}

}  // namespace desktop::fake
