#pragma once
// One native window of the Windows desktop: a form (borderless or a fixed dialog) or a picture
// box inside one, with its persistent image and outline.
#include "desktop/win32/win32_system.h"

#include <optional>

#include "desktop/platform.h"
#include "desktop/win32/win32_canvas.h"
#include "desktop/win32/win32_gdi.h"

namespace desktop::win32 {

// Makes the window the active one, with the keyboard.
void TakeKeyboard(HWND hwnd, bool afresh = false);

// What a window tells the desktop that made it, and asks of it; the desktop outlives its windows.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // false when the button is none of the game's.
  virtual bool ButtonClicked(HWND button) = 0;
  // To the game's window shown last that the player can see, other than this one.
  virtual void PassKeyboardOn(WindowId from, bool afresh = false) = 0;
  // The keyboard goes back to the game over the next moments (to `to`, if it is still seen,
  // else to the window shown last), unless the player has gone to another program.
  virtual void ArmRefocus(WindowId to = 0) = 0;
  // The submenu about to open, from WM_INITMENUPOPUP.
  virtual void MenuOpening(HMENU menu) = 0;
  virtual const Rect& VirtualScreen() = 0;  // all monitors
  virtual void ScreenChanged() = 0;         // the system announced a change of the screen
};

class NativeWindow {
 public:
  NativeWindow(WindowHost& desktop, WindowId id, const WindowSpec& spec, HWND parent, HWND owner);
  ~NativeWindow();
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  static void RegisterClass(HINSTANCE instance);

  HWND Hwnd() const { return hwnd_; }
  WindowId Id() const { return id_; }
  WindowStyle Style() const { return style_; }
  DibCanvas& Image() { return image_; }

  void SetPixelGeometry(const Rect& r);  // the client area, in screen or parent pixels
  // false when the system refuses the region.
  bool SetRegion(const std::optional<Region>& region);
  void SetIcon(const Picture& icon);
  // Shows the window and makes it the active one: at once, or as soon as it comes on screen.
  void ShowActive();
  bool Seen() const;  // shown, and at least partly on the screen
  void SetDefaultButton(int controlId) { defaultButton_ = controlId; }
  // The window goes now; this object stays until no handler of it is running.
  void Destroy();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  void MouseDown(int button, WPARAM keys, LPARAM at);
  bool OnScreen() const;  // at least partly on some monitor

  WindowHost& desktop_;
  WindowId id_;
  WindowStyle style_;
  WindowEvents* events_;
  HWND hwnd_ = nullptr;
  DibCanvas image_;
  DibCanvas frame_;  // the image with the windowless controls over it, as last painted
  Rect rect_{};
  UniqueIcon bigIcon_, smallIcon_;
  int defaultButton_ = 0;
  bool activateOnScreen_ = false;
  bool cutAway_ = false;  // its outline shows nothing
};

}  // namespace desktop::win32
