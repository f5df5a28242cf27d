#pragma once
// A desktop at an integer scale, as Windows shows a program that is not DPI-aware: the game
// keeps its logical pixels, and every pixel it draws, every outline and every position becomes
// scale x scale device pixels on the desktop below. Text is drawn in the larger size rather
// than stretched. At scale 1 nothing needs it; the front end uses the desktop as it is.
#include <map>
#include <memory>
#include <vector>

#include "desktop/platform.h"

namespace desktop {

// Pictures stretched nearest-neighbour, kept for as long as the source stays the same.
class StretchedPictures {
 public:
  explicit StretchedPictures(int scale) : scale_(scale) {}
  const Picture& Get(const Picture& source);

 private:
  struct Entry {
    Picture source;  // a copy: the address alone may be reused by another picture
    Picture stretched;
  };
  int scale_;
  std::map<const Picture*, Entry> cache_;
};

// Draws in logical pixels on a canvas of device pixels.
class ScaledCanvas final : public Canvas {
 public:
  ScaledCanvas(Canvas& device, int scale, StretchedPictures& pictures)
      : device_(&device), scale_(scale), pictures_(pictures) {}
  void Retarget(Canvas& device) { device_ = &device; }

  void Clear(Argb color) override { device_->Clear(color); }
  void Fill(const Rect& r, Argb color) override;
  void Line(int x1, int y1, int x2, int y2, Argb color, int width) override;
  void Text(int x, int y, const Font& font, Argb color, std::string_view utf8) override;
  int TextWidth(const Font& font, std::string_view utf8) override;
  int TextHeight(const Font& font) override;
  void Blit(int x, int y, const Picture& picture) override;
  void SetClip(const std::optional<Region>& clip) override;

 private:
  Font Larger(const Font& font) const;
  Canvas* device_;
  int scale_;
  StretchedPictures& pictures_;
};

class ScaledDesktop final : public Platform {
 public:
  ScaledDesktop(Platform& device, int scale);
  ~ScaledDesktop() override;

  // Logical to device pixels and back. A device area becomes the logical pixels wholly inside
  // it, so that nothing drawn in it spills past its edges (the bottom line above a panel).
  Rect ToDevice(const Rect& r) const;
  Rect InsideToLogical(const Rect& device) const;
  int ToLogical(int devicePx) const;  // rounded down, for positions

  WindowId CreateWindow(const WindowSpec& spec) override;
  void DestroyWindow(WindowId w) override;
  void ReleaseDestroyed() override;
  void SetGeometry(WindowId w, const Rect& r) override;
  bool SetRegion(WindowId w, const std::optional<Region>& region) override;
  void Show(WindowId w) override { device_.Show(w); }
  void Hide(WindowId w) override { device_.Hide(w); }
  void SetCaption(WindowId w, std::string_view caption) override { device_.SetCaption(w, caption); }
  void SetIcon(WindowId w, const Picture& icon) override { device_.SetIcon(w, icon); }
  Canvas& Image(WindowId w) override;
  void Invalidate(WindowId w) override { device_.Invalidate(w); }
  WindowId CreateButton(WindowId parent, const Rect& r, std::string_view caption, bool isDefault,
                        std::function<void()> onClick) override;

  int PopupMenu(WindowId owner, MenuItem& root,
                const std::function<void(MenuItem& submenu)>& aboutToOpen) override {
    return device_.PopupMenu(owner, root, aboutToOpen);
  }
  void MessageBox(std::string_view text, std::string_view title) override {
    device_.MessageBox(text, title);
  }
  void RunModal(WindowId dialog, const std::function<bool()>& stillOpen) override {
    device_.RunModal(dialog, stillOpen);
  }

  void ProcessPendingEvents() override { device_.ProcessPendingEvents(); }
  void WaitForEvents(int maxMs) override { device_.WaitForEvents(maxMs); }
  void Sleep(int ms) override { device_.Sleep(ms); }
  void SleepUntil(std::uint32_t tick) override { device_.SleepUntil(tick); }
  std::uint32_t Tick() override { return device_.Tick(); }
  LocalTime Now() override { return device_.Now(); }
  std::int16_t AsyncKeyState(int virtualKey) override { return device_.AsyncKeyState(virtualKey); }

  ScreenInfo Screen() override;
  std::optional<Rect> UsableArea() override;
  AppInfo App() override { return device_.App(); }
  std::optional<std::string> Environment(std::string_view name) override {
    return device_.Environment(name);
  }
  std::string ToAnsi(std::string_view utf8) override { return device_.ToAnsi(utf8); }
  std::string FromAnsi(std::string_view ansi) override { return device_.FromAnsi(ansi); }
  [[noreturn]] void EndProcess() override;
  [[noreturn]] void EndProcessFailed(std::string_view why) override;

 private:
  class Events;
  Platform& device_;
  int scale_;
  StretchedPictures pictures_;
  std::map<WindowId, std::unique_ptr<Events>> events_;
  std::map<WindowId, std::unique_ptr<ScaledCanvas>> canvases_;
  std::vector<WindowId> destroyed_;  // their adapters go once the device has freed them
};

}  // namespace desktop
