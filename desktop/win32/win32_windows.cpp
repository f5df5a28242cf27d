#include "desktop/win32/win32_windows.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "desktop/picture.h"
#include "desktop/win32/win32_wide.h"
#include "desktop/window_rules.h"

namespace desktop::win32 {

namespace {

constexpr wchar_t kClassName[] = L"taskmoleForm";

DWORD StyleFor(WindowStyle style) {
  switch (style) {
    case WindowStyle::Borderless:
      return WS_POPUP | WS_CLIPCHILDREN;
    case WindowStyle::FixedDialog:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    case WindowStyle::Child:
      return WS_CHILD | WS_CLIPSIBLINGS;
  }
  return WS_POPUP;
}

DWORD ExStyleFor(WindowStyle style) {
  switch (style) {
    case WindowStyle::Borderless:
      return WS_EX_TOOLWINDOW;  // out of the taskbar and Alt+Tab; not topmost
    case WindowStyle::FixedDialog:
      // A tool window too: out of Alt+Tab on Windows, and a window manager's switcher too.
      return WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_TOOLWINDOW;
    case WindowStyle::Child:
      return 0;
  }
  return 0;
}

// An icon from a picture: its alpha says what is transparent, the mask says the same for
// displays without alpha.
HICON MakeIcon(const Picture& picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap color(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!color || bits == nullptr) return nullptr;
  std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof(Argb));
  // A bitmap's rows are padded to 16 bits.
  const std::vector<std::uint8_t> maskBits =
      desktop::TransparencyMask(picture, 2, desktop::RowOrder::kTopDown);
  UniqueBitmap mask(CreateBitmap(picture.width, picture.height, 1, 1, maskBits.data()));
  ICONINFO icon{};
  icon.fIcon = TRUE;
  icon.hbmMask = mask.get();
  icon.hbmColor = color.get();
  return CreateIconIndirect(&icon);  // copies both bitmaps
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

}  // namespace

void NativeWindow::RegisterClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &NativeWindow::Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
}

void TakeKeyboard(HWND hwnd, bool afresh) {
  SetForegroundWindow(hwnd);
  // Afresh, even where the window has it already: Wine then gives it the X focus again, which
  // a window manager may have taken meanwhile.
  if (afresh) SetFocus(nullptr);
  SetFocus(hwnd);
}

NativeWindow::NativeWindow(WindowHost& desktop, WindowId id, const WindowSpec& spec, HWND parent,
                           HWND owner)
    : desktop_(desktop), id_(id), style_(spec.style), events_(spec.events) {
  // A borderless form shows no caption; its title stays the form's name, by which tools and
  // tests find it.
  const std::wstring title =
      Wide(style_ == WindowStyle::FixedDialog ? spec.caption : std::string(spec.name));
  hwnd_ = CreateWindowExW(ExStyleFor(style_), kClassName, title.c_str(), StyleFor(style_), 0, 0, 1,
                          1, style_ == WindowStyle::Child ? parent : owner, nullptr,
                          GetModuleHandleW(nullptr), this);
  image_.GrowTo(1, 1);
}

NativeWindow::~NativeWindow() {
  Destroy();
}

void NativeWindow::Destroy() {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

void NativeWindow::SetPixelGeometry(const Rect& r) {
  const int w = std::max(1, r.right - r.left);
  const int h = std::max(1, r.bottom - r.top);
  image_.GrowTo(w, h);
  const bool wasOnScreen = OnScreen();
  rect_ = r;
  if (hwnd_ == nullptr) return;
  RECT outer{r.left, r.top, r.left + w, r.top + h};
  if (style_ == WindowStyle::FixedDialog) {
    // The form's size is its client area; the frame goes round it.
    AdjustWindowRectEx(&outer, StyleFor(style_), FALSE, ExStyleFor(style_));
  }
  constexpr UINT kJustPlace = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  RECT before{};
  GetWindowRect(hwnd_, &before);
  const bool resized = before.right - before.left != outer.right - outer.left ||
                       before.bottom - before.top != outer.bottom - outer.top;
  const bool hop =
      resized && cutAway_ && wasOnScreen && style_ != WindowStyle::Child && IsWindowVisible(hwnd_);
  if (hop) {
    // Resized on screen while its outline shows nothing (the start mole turning digit bar on
    // the bottom line, above a panel), XWayland would go on showing the old size: one digit of
    // the bar. Off the screen first, where Wine takes the window off the X server, it comes back
    // at its new size. Nothing of it shows either way.
    const Rect& screen = desktop_.VirtualScreen();
    const bool hadKeyboard = GetForegroundWindow() == hwnd_;
    SetWindowPos(hwnd_, nullptr, screen.right, screen.bottom, outer.right - outer.left,
                 outer.bottom - outer.top, kJustPlace);
    // Off the X server it lost the X focus, and Wine hears of that a moment later. The keyboard
    // comes back to it, not to a window shown since (a mole, which a window manager would then
    // move behind the game).
    if (hadKeyboard) desktop_.ArmRefocus(id_);
  }
  SetWindowPos(hwnd_, nullptr, outer.left, outer.top, outer.right - outer.left,
               outer.bottom - outer.top, kJustPlace);
  if (activateOnScreen_ && OnScreen()) {
    activateOnScreen_ = false;
    TakeKeyboard(hwnd_);
  } else if (style_ != WindowStyle::Child && !wasOnScreen && OnScreen() &&
             GetForegroundWindow() == hwnd_) {
    // Back in view with the keyboard it kept below the edge: Wine gives it the X focus again.
    TakeKeyboard(hwnd_, true);
  } else if (style_ != WindowStyle::Child && !OnScreen() && GetForegroundWindow() == hwnd_) {
    // Gone below the edge with the keyboard: Wine takes such a window off the X server, and
    // keys pressed meanwhile would reach no window of the game.
    desktop_.PassKeyboardOn(id_);
  }
}

bool NativeWindow::OnScreen() const {
  return Overlap(rect_, desktop_.VirtualScreen());
}

bool NativeWindow::Seen() const {
  return hwnd_ != nullptr && IsWindowVisible(hwnd_) && OnScreen();
}

void NativeWindow::ShowActive() {
  if (hwnd_ == nullptr) return;
  ShowWindow(hwnd_, SW_SHOW);
  // Shown and active, so that the player's keys go to the game and to no other program. A
  // window waiting below the screen's edge is activated once it rises into view: Wine keeps
  // such a window off the X server, which cannot give it the keyboard there.
  activateOnScreen_ = !OnScreen();
  if (!activateOnScreen_) TakeKeyboard(hwnd_);
}

bool NativeWindow::SetRegion(const std::optional<Region>& region) {
  if (hwnd_ == nullptr) return false;
  if (!region) {
    if (SetWindowRgn(hwnd_, nullptr, TRUE) == 0) return false;
    cutAway_ = false;
    return true;
  }
  UniqueRegion handle = MakeRegion(*region);
  if (!handle || SetWindowRgn(hwnd_, handle.get(), TRUE) == 0) return false;
  handle.release();  // the window owns it now
  cutAway_ = region->Empty();
  return true;
}

void NativeWindow::SetIcon(const Picture& icon) {
  bigIcon_.reset(MakeIcon(icon));
  if (hwnd_ == nullptr || !bigIcon_) return;
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(bigIcon_.get()));
}

LRESULT CALLBACK NativeWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* self = static_cast<NativeWindow*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT NativeWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = hwnd_;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the image covers everything
    case WM_PAINT:
      Paint();
      return 0;
    case WM_LBUTTONDOWN:
      MouseDown(1, wParam, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      MouseDown(2, wParam, lParam);
      return 0;
    case WM_MBUTTONDOWN:
      MouseDown(4, wParam, lParam);
      return 0;
    case WM_CLOSE:
      // The runtime decides, and destroys the window itself.
      if (events_ != nullptr) events_->CloseRequested();
      return 0;
    case WM_COMMAND:
      if (lParam != 0 && HIWORD(wParam) == BN_CLICKED &&
          desktop_.ButtonClicked(reinterpret_cast<HWND>(lParam))) {
        return 0;
      }
      // The dialog manager's answer to Enter and Esc, which the runtime gives their meaning.
      if (events_ != nullptr && LOWORD(wParam) == IDOK) events_->DialogKey(kVkReturn);
      if (events_ != nullptr && LOWORD(wParam) == IDCANCEL) events_->DialogKey(kVkEscape);
      return 0;
    case WM_SETFOCUS:
      if (HWND button = defaultButton_ != 0 ? GetDlgItem(hwnd, defaultButton_) : nullptr) {
        SetFocus(button);
        return 0;
      }
      break;
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETWORKAREA) {  // the taskbar moved or changed size
        desktop_.ScreenChanged();
        UsableAreaChanged();
      }
      break;
    case WM_DISPLAYCHANGE:
      desktop_.ScreenChanged();
      break;
    case WM_INITMENUPOPUP:
      desktop_.MenuOpening(reinterpret_cast<HMENU>(wParam));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void NativeWindow::Paint() {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int w = client.right, h = client.bottom;
  // The overlay goes on a copy, so that windowless controls never stick to the image.
  frame_.CopyFrom(image_, w, h);
  if (events_ != nullptr) events_->PaintOverlay(frame_);
  GdiFlush();
  BitBlt(dc, 0, 0, w, h, frame_.Dc(), 0, 0, SRCCOPY);
  EndPaint(hwnd_, &ps);
}

void NativeWindow::MouseDown(int button, WPARAM keys, LPARAM at) {
  if (events_ == nullptr) return;
  const int shift = ((keys & MK_SHIFT) != 0 ? 1 : 0) | ((keys & MK_CONTROL) != 0 ? 2 : 0) |
                    (GetKeyState(VK_MENU) < 0 ? 4 : 0);
  events_->MouseDown(button, shift, GET_X_LPARAM(at), GET_Y_LPARAM(at));
}

}  // namespace desktop::win32
