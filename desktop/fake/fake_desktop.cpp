#include "desktop/fake/fake_desktop.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace desktop::fake {

namespace {
constexpr int kSpinLimit = 1'000'000;
}

FakeDesktop::FakeDesktop() {
  screen_ = ScreenInfo{1024, 768, 15.0f, 15.0f};
  app_ = AppInfo{"/nonexistent", "taskmole", '/'};
}

FakeDesktop::~FakeDesktop() = default;

void FakeDesktop::SetScreen(int widthPx, int heightPx, float twipsPerPixel) {
  screen_ = ScreenInfo{widthPx, heightPx, twipsPerPixel, twipsPerPixel};
}

void FakeDesktop::SetMetrics(int cyFullScreen, int cyCaption) {
  cyFullScreen_ = cyFullScreen;
  cyCaption_ = cyCaption;
}

void FakeDesktop::SetStartTick(std::uint32_t tick) {
  startTick_ = tick;
}

// ---- script ----

void FakeDesktop::KeyDown(int vk, std::uint32_t atMs) {
  auto& s = keys_[vk].script;
  s.push_back(KeyEvent{atMs, true});
  std::stable_sort(s.begin() + static_cast<std::ptrdiff_t>(keys_[vk].next), s.end(),
                   [](const KeyEvent& a, const KeyEvent& b) { return a.ms < b.ms; });
}

void FakeDesktop::KeyUp(int vk, std::uint32_t atMs) {
  auto& s = keys_[vk].script;
  s.push_back(KeyEvent{atMs, false});
  std::stable_sort(s.begin() + static_cast<std::ptrdiff_t>(keys_[vk].next), s.end(),
                   [](const KeyEvent& a, const KeyEvent& b) { return a.ms < b.ms; });
}

void FakeDesktop::Click(int button, int x, int y, std::uint32_t atMs) {
  mouse_.push_back(MouseEvent{atMs, button, x, y, {}});
  std::stable_sort(mouse_.begin(), mouse_.end(),
                   [](const MouseEvent& a, const MouseEvent& b) { return a.ms < b.ms; });
}

void FakeDesktop::RightClickOn(const std::string& formName, std::uint32_t atMs) {
  mouse_.push_back(MouseEvent{atMs, 2, 0, 0, formName});
  std::stable_sort(mouse_.begin(), mouse_.end(),
                   [](const MouseEvent& a, const MouseEvent& b) { return a.ms < b.ms; });
}

void FakeDesktop::At(std::uint32_t atMs, std::function<void()> fn) {
  timers_.push_back(Timer{atMs, std::move(fn)});
  std::stable_sort(timers_.begin(), timers_.end(),
                   [](const Timer& a, const Timer& b) { return a.ms < b.ms; });
}

// ---- time ----

void FakeDesktop::ApplyKeys() {
  for (auto& [vk, k] : keys_) {
    while (k.next < k.script.size() && k.script[k.next].ms <= now_) {
      const KeyEvent& e = k.script[k.next++];
      ++keyChanges_;
      if (e.down && !k.down) k.pressedSinceRead = true;
      k.down = e.down;
    }
  }
}

void FakeDesktop::AdvanceTo(std::uint32_t ms) {
  while (!timers_.empty() && timers_.front().ms <= ms) {
    Timer t = std::move(timers_.front());
    timers_.erase(timers_.begin());
    now_ = std::max(now_, t.ms);
    ApplyKeys();
    t.fn();
  }
  if (ms > now_) {
    now_ = ms;
    spins_ = 0;
  }
  ApplyKeys();
  if (now_ > limitMs_) throw ScriptExhausted("the script's time limit was reached");
}

std::optional<std::uint32_t> FakeDesktop::NextEventTime() const {
  std::optional<std::uint32_t> next;
  auto consider = [&](std::uint32_t t) {
    if (!next || t < *next) next = t;
  };
  for (const auto& [vk, k] : keys_) {
    if (k.next < k.script.size()) consider(std::max(k.script[k.next].ms, now_));
  }
  if (!mouse_.empty()) consider(std::max(mouse_.front().ms, now_));
  return next;
}

void FakeDesktop::NoteSpin() {
  if (++spins_ > kSpinLimit) throw ScriptExhausted("the program spins without letting time pass");
}

void FakeDesktop::WaitForEvents(int maxMs) {
  const std::uint32_t until = now_ + static_cast<std::uint32_t>(std::max(0, maxMs));
  NoteSpin();
  for (;;) {
    std::uint32_t target = until;
    if (auto next = NextEventTime(); next && *next < target) target = *next;
    // Input that a timer scripts meanwhile wakes the wait as well, as a real key press does.
    const bool timerFirst = !timers_.empty() && timers_.front().ms < target;
    const std::uint64_t keyChanges = keyChanges_;
    AdvanceTo(timerFirst ? std::max(now_, timers_.front().ms) : target);
    if (!timerFirst || now_ >= until || keyChanges_ != keyChanges) return;
    if (auto next = NextEventTime(); next && *next <= now_) return;
  }
}

void FakeDesktop::Sleep(int ms) {
  AdvanceTo(now_ + static_cast<std::uint32_t>(std::max(0, ms)));
}

std::uint32_t FakeDesktop::Tick() {
  return startTick_ + now_;
}

LocalTime FakeDesktop::Now() {
  using namespace std::chrono;
  const sys_days day = year_month_day{year{clockBase_.year}, month{unsigned(clockBase_.month)},
                                      std::chrono::day{unsigned(clockBase_.day)}};
  const sys_seconds t = day + hours{clockBase_.hour} + minutes{clockBase_.minute} +
                        seconds{clockBase_.second} + seconds{now_ / 1000};
  const sys_days d = floor<days>(t);
  const year_month_day ymd{d};
  const hh_mm_ss<seconds> hms{t - d};
  return LocalTime{
      int(ymd.year()),          int(unsigned(ymd.month())), int(unsigned(ymd.day())),
      int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count())};
}

// ---- input ----

std::int16_t FakeDesktop::AsyncKeyState(int virtualKey) {
  if (keyReadHook_ && keyReads_ + 1 == keyReadHookAt_) std::exchange(keyReadHook_, nullptr)();
  ApplyKeys();
  ++keyReads_;
  KeyState& k = keys_[virtualKey];
  std::uint16_t v = 0;
  if (k.down) v |= 0x8000;
  if (k.pressedSinceRead) v |= 0x0001;
  k.pressedSinceRead = false;
  return static_cast<std::int16_t>(v);
}

int FakeDesktop::SystemMetric(int index) {
  if (index == kSmCyFullScreen) return cyFullScreen_;
  if (index == kSmCyCaption) return cyCaption_;
  return 0;
}

void FakeDesktop::EndProcess() {
  throw ProgramEnded{now_};
}

// ---- windows ----

FakeWindow& FakeDesktop::Get(WindowId w) {
  auto it = windows_.find(w);
  if (it == windows_.end() || it->second->destroyed) {
    throw std::logic_error("a call on a window that does not exist");
  }
  return *it->second;
}

const FakeWindow* FakeDesktop::Window(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

const FakeWindow* FakeDesktop::Find(const std::string& name) const {
  const FakeWindow* found = nullptr;
  for (const auto& [id, w] : windows_) {
    if (!w->destroyed && w->spec.name == name) found = w.get();
  }
  return found;
}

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
  Log(*w, WindowEvent::Created);
  windows_[id] = std::move(w);
  return id;
}

void FakeDesktop::DestroyWindow(WindowId w) {
  FakeWindow& win = Get(w);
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
  if (win.rect == r) return;
  win.rect = r;
  Log(win, WindowEvent::Moved);
  if (moveCostMs_ > 0) AdvanceTo(now_ + static_cast<std::uint32_t>(moveCostMs_));
}

bool FakeDesktop::SetRegion(WindowId w, const std::optional<Region>& region) {
  FakeWindow& win = Get(w);
  if (regionFailAfter_ == 0) return false;
  if (regionFailAfter_ > 0) --regionFailAfter_;
  win.region = region;
  Log(win, WindowEvent::Shaped);
  return true;
}

void FakeDesktop::Show(WindowId w) {
  FakeWindow& win = Get(w);
  win.visible = true;
  win.zOrder = ++zCounter_;
  Log(win, WindowEvent::Shown);
}

void FakeDesktop::Hide(WindowId w) {
  FakeWindow& win = Get(w);
  win.visible = false;
  Log(win, WindowEvent::Hidden);
}

void FakeDesktop::SetCaption(WindowId w, std::string_view caption) {
  Get(w).caption = caption;
}
void FakeDesktop::SetIcon(WindowId w, const Picture&) {
  Get(w).hasIcon = true;
}

Canvas& FakeDesktop::Image(WindowId w) {
  FakeWindow& win = Get(w);
  const int width = std::max(win.image.Width(), win.rect.right - win.rect.left);
  const int height = std::max(win.image.Height(), win.rect.bottom - win.rect.top);
  win.image.Resize(width, height);
  return win.image;
}

void FakeDesktop::Invalidate(WindowId w) {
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
  FakeWindow& b = Get(id);
  b.rect = r;
  b.visible = true;
  b.isButton = true;
  b.isDefault = isDefault;
  b.onClick = std::move(onClick);
  return id;
}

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
    if (w->destroyed || !w->visible || w->spec.parent != 0) continue;
    const Rect& r = w->rect;
    if (x < r.left || y < r.top || x >= r.right || y >= r.bottom) continue;
    if (w->region && !w->region->Contains(x - r.left, y - r.top)) continue;
    if (best == nullptr || w->zOrder > best->zOrder) best = w.get();
  }
  return best;
}

// ---- events, menus, boxes, dialogs ----

void FakeDesktop::ProcessPendingEvents() {
  NoteSpin();
  ApplyKeys();
  while (!mouse_.empty() && mouse_.front().ms <= now_) {
    MouseEvent e = mouse_.front();
    mouse_.erase(mouse_.begin());
    if (!e.target.empty()) {
      // The first pixel of the named window's outline that is not covered by another window.
      const FakeWindow* w = Find(e.target);
      if (w == nullptr || !w->visible) continue;
      bool found = false;
      const Region shape = w->region.value_or(
          Region::FromRect(Rect{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}));
      for (const Rect& r : shape.Rects()) {
        for (int y = r.top; y < r.bottom && !found; ++y) {
          for (int x = r.left; x < r.right && !found; ++x) {
            if (HitTest(w->rect.left + x, w->rect.top + y) == w) {
              e.x = w->rect.left + x;
              e.y = w->rect.top + y;
              found = true;
            }
          }
        }
        if (found) break;
      }
      if (!found) continue;
    }
    const FakeWindow* hit = HitTest(e.x, e.y);
    if (hit == nullptr || hit->spec.events == nullptr) continue;
    if (modal_ != 0 && hit->id != modal_) continue;  // a modal dialog takes all input
    hit->spec.events->MouseDown(e.button, 0, e.x - hit->rect.left, e.y - hit->rect.top);
  }
}

int FakeDesktop::PopupMenu(WindowId owner, MenuItem& root,
                           const std::function<void(MenuItem& submenu)>& aboutToOpen) {
  MenuRecord rec;
  rec.ms = now_;
  rec.owner = Get(owner).spec.name;
  for (const MenuItem& item : root.items)
    rec.captions.push_back(item.caption);
  MenuScript script;
  if (!menuScripts_.empty()) {
    script = menuScripts_.front();
    menuScripts_.erase(menuScripts_.begin());
  }
  if (script.openSubmenu) {
    for (MenuItem& item : root.items) {
      if (item.items.empty()) continue;
      aboutToOpen(item);
      for (const MenuItem& sub : item.items)
        rec.submenuCaptions.push_back(sub.caption);
      break;
    }
  }
  AdvanceTo(now_ + static_cast<std::uint32_t>(std::max(0, script.openMs)));
  for (const MenuItem& item : root.items) {
    if (!script.choose.empty() && item.caption == script.choose) rec.chosen = item.id;
  }
  menus_.push_back(rec);
  return rec.chosen;
}

void FakeDesktop::MessageBox(std::string_view text, std::string_view title) {
  boxes_.push_back(BoxRecord{now_, std::string(text), std::string(title)});
  // Modal for the whole program, as on the real desktops: no click reaches a game window
  // while it is open.
  const WindowId outer = modal_;
  modal_ = kBoxWindow;
  struct Restore {
    WindowId& modal;
    WindowId outer;
    ~Restore() { modal = outer; }
  } restore{modal_, outer};
  if (boxCloseKey_ != 0) {
    KeyState& k = keys_[boxCloseKey_];
    auto press = std::find_if(k.script.begin() + static_cast<std::ptrdiff_t>(k.next),
                              k.script.end(), [](const KeyEvent& e) { return e.down; });
    if (press == k.script.end()) throw ScriptExhausted("a message box is never closed");
    const std::uint32_t closeAt = press->ms;
    while (now_ < closeAt) {
      ProcessPendingEvents();
      WaitForEvents(static_cast<int>(closeAt - now_));
    }
    ApplyKeys();
    return;
  }
  const std::uint32_t closeAt = now_ + static_cast<std::uint32_t>(boxCloseMs_);
  do {
    ProcessPendingEvents();
    if (now_ < closeAt) WaitForEvents(static_cast<int>(closeAt - now_));
  } while (now_ < closeAt);
  ProcessPendingEvents();  // what came in while it was open meets it still open
}

void FakeDesktop::RunModal(WindowId dialog, const std::function<bool()>& stillOpen) {
  {
    const FakeWindow& d = Get(dialog);
    dialogs_.push_back(DialogRecord{now_, d.spec.name, d.caption, d.rect});
  }
  const WindowId outer = modal_;
  modal_ = dialog;
  while (stillOpen()) {
    if (dialogScripts_.empty()) {
      modal_ = outer;
      throw ScriptExhausted("a modal dialog is never closed");
    }
    const DialogScript script = dialogScripts_.front();
    dialogScripts_.erase(dialogScripts_.begin());
    const std::uint32_t at = now_ + static_cast<std::uint32_t>(std::max(0, script.afterMs));
    while (now_ < at) {
      ProcessPendingEvents();
      WaitForEvents(static_cast<int>(at - now_));
    }
    std::function<void()> action;
    for (const FakeWindow* child : Children(dialog)) {
      const bool pick = (script.action == DialogScript::PressOk && child->caption == "OK") ||
                        (script.action == DialogScript::PressEnter && child->isDefault);
      if (child->isButton && pick) action = child->onClick;  // a copy: the click may destroy it
    }
    if (script.action == DialogScript::CloseBox) {
      WindowEvents* events = Get(dialog).spec.events;
      action = [events] { events->CloseRequested(); };
    }
    if (action) action();
  }
  modal_ = outer;
}

// ---- what a window shows ----

FakeDesktop::Shown FakeDesktop::Seen(const std::string& name) const {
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
  FakeCanvas screen;
  screen.CopyFrom(w->image);
  screen.Resize(std::max(screen.Width(), out.width), std::max(screen.Height(), out.height));
  if (w->spec.events != nullptr) w->spec.events->PaintOverlay(screen);
  out.pixels.resize(static_cast<std::size_t>(out.width * out.height));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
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
  std::sort(stack.begin(), stack.end(),
            [](const FakeWindow* a, const FakeWindow* b) { return a->zOrder < b->zOrder; });
  // A child shows only inside its parent's outline.
  std::function<void(const FakeWindow&, int, int, const FakeWindow*)> paint =
      [&](const FakeWindow& w, int ox, int oy, const FakeWindow* parent) {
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
        for (const FakeWindow* child : Children(w.id)) {
          if (child->visible) paint(*child, ox + w.rect.left, oy + w.rect.top, &w);
        }
      };
  for (const FakeWindow* w : stack)
    paint(*w, 0, 0, nullptr);
  return shot;
}

}  // namespace desktop::fake
