#pragma once
// The Windows desktop: user32 windows and menus, GDI images and regions, the system's key state
// and clock.
#include "desktop/win32/win32_system.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/platform.h"
#include "desktop/win32/win32_windows.h"

namespace desktop::win32 {

class Win32Desktop final : public Platform, public WindowHost {
 public:
  explicit Win32Desktop(HINSTANCE instance);
  ~Win32Desktop() override;

  WindowId CreateWindow(const WindowSpec& spec) override;
  void DestroyWindow(WindowId w) override;
  void ReleaseDestroyed() override;
  void SetGeometry(WindowId w, const Rect& r) override;
  bool SetRegion(WindowId w, const std::optional<Region>& region) override;
  void Show(WindowId w) override;
  void Hide(WindowId w) override;
  void SetCaption(WindowId w, std::string_view caption) override;
  void SetIcon(WindowId w, const Picture& icon) override;
  Canvas& Image(WindowId w) override;
  void Invalidate(WindowId w) override;
  WindowId CreateButton(WindowId parent, const Rect& r, std::string_view caption, bool isDefault,
                        std::function<void()> onClick) override;

  int PopupMenu(WindowId owner, MenuItem& root,
                const std::function<void(MenuItem& submenu)>& aboutToOpen) override;
  void MessageBox(std::string_view text, std::string_view title) override;
  void RunModal(WindowId dialog, const std::function<bool()>& stillOpen) override;

  void ProcessPendingEvents() override;
  void WaitForEvents(int maxMs) override;
  void Sleep(int ms) override;
  void SleepUntil(std::uint32_t tick) override;
  std::uint32_t Tick() override;
  LocalTime Now() override;
  std::int16_t AsyncKeyState(int virtualKey) override;
  ScreenInfo Screen() override;
  std::optional<Rect> UsableArea() override;
  AppInfo App() override;
  std::optional<std::string> Environment(std::string_view name) override;
  std::string ToAnsi(std::string_view utf8) override;
  std::string FromAnsi(std::string_view ansi) override;
  [[noreturn]] void EndProcess() override;
  [[noreturn]] void EndProcessFailed(std::string_view why) override;

  // The system's density, dots an inch, as it was when the program started.
  int SystemDpi() const { return dpi_; }
  // The size the buttons' text is drawn at, as the game's own texts at the desktop's scale.
  void SetTextScale(int scale) { textScale_ = scale; }

  // For the windows.
  bool ButtonClicked(HWND button) override;
  void ArmRefocus(WindowId to = 0) override;
  void PassKeyboardOn(WindowId from, bool afresh = false) override;
  // The game's top-level window shown last that the player can see, other than this one.
  HWND ShownLast(WindowId except) const;
  bool IsSeen(HWND hwnd) const;  // a window of the game, shown and at least partly on the screen
  void MenuOpening(HMENU menu) override;
  // The screen's measures. Under Wine each question about them costs server calls, and every
  // pass asks several: the answers are kept for a second, or until the system announces a
  // change.
  struct Measures {
    int width = 0, height = 0;
    Rect virtualScreen;            // all monitors
    std::optional<Rect> workArea;  // none when the system will not say
    int fullScreenHeight = 0;      // SM_CYFULLSCREEN
    int captionHeight = 0;         // SM_CYCAPTION
  };
  const Measures& ScreenMeasures();
  const Rect& VirtualScreen() override { return ScreenMeasures().virtualScreen; }
  void ScreenChanged() override { measuredAt_.reset(); }

 private:
  struct Button {
    HWND hwnd = nullptr;
    std::shared_ptr<std::function<void()>> onClick;
  };
  struct OpenMenu;

  NativeWindow* Find(WindowId w) const;
  HWND HwndOf(WindowId w) const;
  bool Dispatch(MSG& msg);
  bool IsOurs(HWND hwnd) const;
  // When a window of the game that may hold the keyboard closes, the keyboard should go back
  // to the game's window shown last. Windows sees to that; under Wine a window manager may take
  // the X focus for itself a moment later, and keys would no longer reach the game.
  void Refocus();

  HINSTANCE instance_;
  HWND owner_ = nullptr;  // hidden: owns the forms, so that none of them is in the taskbar
  std::map<WindowId, std::unique_ptr<NativeWindow>> windows_;
  std::map<WindowId, Button> buttons_;
  std::vector<std::unique_ptr<NativeWindow>> retired_;
  std::vector<WindowId> modal_;  // the dialogs whose keyboard the dialog manager handles
  OpenMenu* openMenu_ = nullptr;
  std::vector<WindowId> shown_;  // top-level windows, the one shown last at the back
  DWORD refocusFrom_ = 0;
  std::size_t refocusTries_ = 4;  // none pending
  WindowId refocusTo_ = 0;        // the window that gets the keyboard back, else the one shown last
  WindowId nextId_ = 1;
  bool timerRaised_ = false;
  // The tick comes from the performance counter, so that a wait can end as a tick begins.
  std::int64_t counterHz_ = 0;
  std::int64_t Microseconds() const;
  // A waitable timer of sub-millisecond resolution, where the system has one (Windows 10 1803
  // on, and Wine); else waits are whole milliseconds.
  struct HandleCloser {
    void operator()(HANDLE h) const { CloseHandle(h); }
  };
  std::unique_ptr<void, HandleCloser> preciseTimer_;
  // The program declares itself aware of the system's density (not of each monitor's), which
  // then stays as it was at start for as long as it runs: asked once.
  int dpi_ = 96;
  int textScale_ = 1;
  Measures measures_;
  std::optional<DWORD> measuredAt_;
};

}  // namespace desktop::win32
