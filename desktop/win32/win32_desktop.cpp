#include "desktop/win32/win32_desktop.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>

#include <string>
#include "desktop/trace.h"
#include "desktop/win32/win32_canvas.h"
#include "desktop/win32/win32_wide.h"
#include "desktop/win32/win32_windows.h"
#include "desktop/win32/win32_winmm.h"

namespace desktop::win32 {

namespace {

// ntdll's delay, in 100 ns units, negative for relative.
using DelayFn = LONG(WINAPI*)(BOOLEAN alertable, LARGE_INTEGER* interval);

// Under Wine a wait on a timer object is the Wine server's: it wakes a millisecond late at
// times (the pass then begins a tick late and lasts 21 ms) and costs server calls each pass.
// Wine's own delay sleeps in the process, to the microsecond. On Windows, nullptr: there the
// high-resolution timer is precise.
DelayFn WineDelay() {
  static const DelayFn delay = []() -> DelayFn {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return nullptr;
    // Through void (*)(), the one function type that converts to any other without a warning.
    const auto any = reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtDelayExecution"));
    return reinterpret_cast<DelayFn>(any);
  }();
  return delay;
}

// A line on the standard error the program was started with (a GUI program has one when it is
// redirected, and under Wine the shell's); else on the console of the program that started it,
// if any. Nowhere, for a program started from the desktop.
void SayOnStandardError(const std::string& line) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE console = INVALID_HANDLE_VALUE;
  if ((err == nullptr || err == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    err = console;
  }
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(err, &mode)) {
    const std::wstring wide = Wide(line);
    WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
  if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
}

}  // namespace

Win32Desktop::Win32Desktop(HINSTANCE instance) : instance_(instance) {
  NativeWindow::RegisterClass(instance_);
  // Shown, one pixel with an empty outline, so nothing of it is drawn and no click lands on it:
  // under a Wine whose window manager controls the windows, each form names the owner's X
  // window as the one it belongs to, and mutter keeps such a form out of Alt-Tab only when that
  // window is mapped and managed (a pop-up with a system menu is). It may take the keyboard:
  // KWin, when the version dialog or the box closes, gives it to the window the dialog belongs
  // to, this one, and to no other; Wine 8 asks a window manager for the focus of no window it
  // manages, so a window that refused it would leave the game deaf until clicked. The game
  // then passes the keyboard on to the window shown last (Refocus), and never makes it the
  // box's owner. Named apart from the box, which has the program's name.
  owner_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"taskmole forms", WS_POPUP | WS_SYSMENU, 0,
                           0, 1, 1, nullptr, nullptr, instance_, nullptr);
  if (owner_ != nullptr) {
    SetWindowRgn(owner_, CreateRectRgn(0, 0, 0, 0), FALSE);  // the window owns the region now
    ShowWindow(owner_, SW_SHOWNOACTIVATE);
  }
  // The default timer resolution makes Sleep(20) last 31 ms; a pass must last 20.
  timerRaised_ = TimeBeginPeriod(1) == TIMERR_NOERROR;
  LARGE_INTEGER hz{};
  QueryPerformanceFrequency(&hz);
  counterHz_ = hz.QuadPart;
  constexpr DWORD kHighResolution = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
  preciseTimer_.reset(CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS));
  HDC screen = GetDC(nullptr);
  // The smaller, should the axes differ: the game is scaled alike on both.
  const int dpi = std::min(GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  if (dpi > 0) dpi_ = dpi;
}

Win32Desktop::~Win32Desktop() {
  windows_.clear();
  retired_.clear();
  if (owner_ != nullptr) ::DestroyWindow(owner_);
  if (timerRaised_) TimeEndPeriod(1);
}

NativeWindow* Win32Desktop::Find(WindowId w) const {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : it->second.get();
}

HWND Win32Desktop::HwndOf(WindowId w) const {
  if (NativeWindow* win = Find(w)) return win->Hwnd();
  auto it = buttons_.find(w);
  return it == buttons_.end() ? nullptr : it->second.hwnd;
}

WindowId Win32Desktop::CreateWindow(const WindowSpec& spec) {
  const WindowId id = nextId_++;
  const HWND parent = spec.style == WindowStyle::Child ? HwndOf(spec.parent) : nullptr;
  // Every form is owned by the hidden window, so none is in the taskbar. Under a Wine whose
  // window manager controls the windows, an owned pop-up also becomes a dialog there, which the
  // manager gives the keyboard: a window kept out of the taskbar and of no type, Openbox never.
  const HWND owner = spec.style != WindowStyle::Child ? owner_ : nullptr;
  windows_[id] = std::make_unique<NativeWindow>(*this, id, spec, parent, owner);
  return id;
}

void Win32Desktop::DestroyWindow(WindowId w) {
  if (auto b = buttons_.find(w); b != buttons_.end()) {
    if (IsWindow(b->second.hwnd)) ::DestroyWindow(b->second.hwnd);
    buttons_.erase(b);
    return;
  }
  auto it = windows_.find(w);
  if (it == windows_.end()) return;
  std::unique_ptr<NativeWindow> win = std::move(it->second);
  windows_.erase(it);
  shown_.erase(std::remove(shown_.begin(), shown_.end(), w), shown_.end());
  if (win->Style() != WindowStyle::Child) ArmRefocus();
  win->Destroy();
  // Its handler may be running right now: the object goes once that is over.
  retired_.push_back(std::move(win));
}

void Win32Desktop::ReleaseDestroyed() {
  retired_.clear();
}

void Win32Desktop::SetGeometry(WindowId w, const Rect& r) {
  if (NativeWindow* win = Find(w)) win->SetPixelGeometry(r);
}

bool Win32Desktop::SetRegion(WindowId w, const std::optional<Region>& region) {
  NativeWindow* win = Find(w);
  return win != nullptr && win->SetRegion(region);
}

void Win32Desktop::Show(WindowId w) {
  NativeWindow* win = Find(w);
  if (win == nullptr || win->Hwnd() == nullptr) return;
  if (win->Style() == WindowStyle::Child) {
    ShowWindow(win->Hwnd(), SW_SHOWNA);
    return;
  }
  // A borderless form leaves the keyboard where it is when a window of the game the player can
  // see has it already. Under Wine every window that is activated is handed to the window
  // manager, if it controls the windows, and a moving window it manages lags and jitters.
  const HWND foreground = GetForegroundWindow();
  if (win->Style() == WindowStyle::Borderless && foreground != win->Hwnd() && IsSeen(foreground)) {
    ShowWindow(win->Hwnd(), SW_SHOWNA);
  } else {
    win->ShowActive();
  }
  shown_.erase(std::remove(shown_.begin(), shown_.end(), w), shown_.end());
  shown_.push_back(w);
}

void Win32Desktop::Hide(WindowId w) {
  if (NativeWindow* win = Find(w); win != nullptr && win->Hwnd() != nullptr) {
    ShowWindow(win->Hwnd(), SW_HIDE);
    if (win->Style() != WindowStyle::Child) ArmRefocus();
  }
}

void Win32Desktop::SetCaption(WindowId w, std::string_view caption) {
  NativeWindow* win = Find(w);
  if (win != nullptr && win->Style() == WindowStyle::FixedDialog && win->Hwnd() != nullptr) {
    SetWindowTextW(win->Hwnd(), Wide(caption).c_str());
  }
}

void Win32Desktop::SetIcon(WindowId w, const Picture& icon) {
  if (NativeWindow* win = Find(w)) win->SetIcon(icon);
}

Canvas& Win32Desktop::Image(WindowId w) {
  if (NativeWindow* win = Find(w)) return win->Image();
  static DibCanvas nowhere;  // drawing on a window that is gone draws on nothing
  return nowhere;
}

void Win32Desktop::Invalidate(WindowId w) {
  if (NativeWindow* win = Find(w); win != nullptr && win->Hwnd() != nullptr) {
    InvalidateRect(win->Hwnd(), nullptr, FALSE);
  }
}

WindowId Win32Desktop::CreateButton(WindowId parent, const Rect& r, std::string_view caption,
                                    bool isDefault, std::function<void()> onClick) {
  NativeWindow* owner = Find(parent);
  if (owner == nullptr || owner->Hwnd() == nullptr) return 0;
  const WindowId id = nextId_++;
  const DWORD style =
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  HWND button = CreateWindowExW(
      0, L"BUTTON", Wide(caption).c_str(), style, r.left, r.top, r.right - r.left, r.bottom - r.top,
      owner->Hwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance_, nullptr);
  if (button == nullptr) return 0;
  Font font;
  font.size *= static_cast<float>(textScale_);
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(font)), FALSE);
  if (isDefault) owner->SetDefaultButton(static_cast<int>(id));
  buttons_[id] = Button{button, std::make_shared<std::function<void()>>(std::move(onClick))};
  return id;
}

bool Win32Desktop::ButtonClicked(HWND button) {
  for (auto& [id, b] : buttons_) {
    if (b.hwnd != button) continue;
    auto handler = b.onClick;  // the click may destroy the button that holds it
    if (handler && *handler) (*handler)();
    return true;
  }
  return false;
}

void Win32Desktop::RunModal(WindowId dialog, const std::function<bool()>& stillOpen) {
  modal_.push_back(dialog);
  while (stillOpen()) {
    WaitMessage();
    ProcessPendingEvents();
  }
  modal_.pop_back();
}

bool Win32Desktop::Dispatch(MSG& msg) {
  if (!modal_.empty()) {
    // Enter and Esc become IDOK and IDCANCEL; Tab moves between the controls.
    HWND dialog = HwndOf(modal_.back());
    if (dialog != nullptr && IsDialogMessageW(dialog, &msg)) return true;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return true;
}

void Win32Desktop::ProcessPendingEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    Dispatch(msg);
  }
  Refocus();
}

bool Win32Desktop::IsSeen(HWND hwnd) const {
  for (const auto& [id, win] : windows_) {
    if (win->Hwnd() == hwnd) return hwnd != nullptr && win->Seen();
  }
  return false;
}

bool Win32Desktop::IsOurs(HWND hwnd) const {
  if (hwnd == nullptr) return false;
  if (hwnd == owner_) return true;
  for (const auto& [id, win] : windows_) {
    if (win->Hwnd() == hwnd) return true;
  }
  return false;
}

void Win32Desktop::ArmRefocus(WindowId to) {
  refocusFrom_ = TimeGetTime();
  refocusTries_ = 0;
  refocusTo_ = to;
}

void Win32Desktop::Refocus() {
  // A few tries over the next moments: a window manager takes the focus when it notices that
  // the window which had it is gone, which may be after the first try.
  static constexpr DWORD kTries[] = {20, 100, 250, 500};
  if (refocusTries_ >= std::size(kTries) || TimeGetTime() - refocusFrom_ < kTries[refocusTries_]) {
    return;
  }
  ++refocusTries_;
  const HWND foreground = GetForegroundWindow();
  if (foreground != nullptr && foreground != GetDesktopWindow() && !IsOurs(foreground)) {
    return;  // the player has gone to another program
  }
  if (NativeWindow* to = Find(refocusTo_); to != nullptr && to->Seen()) {
    TakeKeyboard(to->Hwnd(), true);
    return;
  }
  PassKeyboardOn(0, true);
}

HWND Win32Desktop::ShownLast(WindowId except) const {
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
    NativeWindow* win = *it != except ? Find(*it) : nullptr;
    if (win != nullptr && win->Seen()) return win->Hwnd();
  }
  return nullptr;
}

void Win32Desktop::PassKeyboardOn(WindowId from, bool afresh) {
  if (HWND hwnd = ShownLast(from)) TakeKeyboard(hwnd, afresh);
}

void Win32Desktop::WaitForEvents(int maxMs) {
  MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::max(0, maxMs)), QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
  ProcessPendingEvents();
}

void Win32Desktop::Sleep(int ms) {
  ::Sleep(static_cast<DWORD>(std::max(0, ms)));
}

std::int64_t Win32Desktop::Microseconds() const {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const std::int64_t q = now.QuadPart;
  return q / counterHz_ * 1000000 + q % counterHz_ * 1000000 / counterHz_;
}

std::uint32_t Win32Desktop::Tick() {
  // Milliseconds, wrapping at 2^32 like GetTickCount, but to the millisecond (GetTickCount
  // steps by 15.6 ms) and on the same clock as the waits below.
  return static_cast<std::uint32_t>(Microseconds() / 1000);
}

void Win32Desktop::SleepUntil(std::uint32_t tick) {
  const std::int64_t now = Microseconds();
  const auto left = static_cast<std::int32_t>(tick - static_cast<std::uint32_t>(now / 1000));
  if (left <= 0) return;
  // To the start of that millisecond, not left whole milliseconds from now: a pass would
  // otherwise end up to a millisecond late, and the next begin that much later.
  const std::int64_t waitUs = static_cast<std::int64_t>(left) * 1000 - now % 1000;
  LARGE_INTEGER due{};
  due.QuadPart = -waitUs * 10;  // relative, in 100 ns
  if (const DelayFn delay = WineDelay()) {
    delay(FALSE, &due);
  } else if (preciseTimer_ &&
             SetWaitableTimer(preciseTimer_.get(), &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(preciseTimer_.get(), INFINITE);
  } else {
    ::Sleep(static_cast<DWORD>((waitUs + 999) / 1000));
  }
}

LocalTime Win32Desktop::Now() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::int16_t Win32Desktop::AsyncKeyState(int virtualKey) {
  return GetAsyncKeyState(virtualKey);
}

ScreenInfo Win32Desktop::Screen() {
  ScreenInfo s;
  const Measures& m = ScreenMeasures();
  s.widthPx = m.width;
  s.heightPx = m.height;
  // 15 twips a pixel whatever the system's density: the game's pictures and its arithmetic are
  // those of a 96-dpi screen, and a denser one gets them scaled as a whole (ScaledDesktop).
  return s;
}

const Win32Desktop::Measures& Win32Desktop::ScreenMeasures() {
  constexpr DWORD kMaxAgeMs = 1000;  // in case a change is never announced
  const DWORD now = TimeGetTime();
  if (measuredAt_ && now - *measuredAt_ < kMaxAgeMs) return measures_;
  Measures m;
  m.width = GetSystemMetrics(SM_CXSCREEN);
  m.height = GetSystemMetrics(SM_CYSCREEN);
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  m.virtualScreen = Rect{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                         top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  RECT work{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    m.workArea = Rect{work.left, work.top, work.right, work.bottom};
  }
  m.fullScreenHeight = GetSystemMetrics(SM_CYFULLSCREEN);
  m.captionHeight = GetSystemMetrics(SM_CYCAPTION);
  measures_ = m;
  measuredAt_ = now;
  return measures_;
}

std::optional<Rect> Win32Desktop::UsableArea() {
  const Measures& m = ScreenMeasures();
  if (!m.workArea) return std::nullopt;
  // The bottom line lies where the full-screen height and a caption put it, which on Windows is
  // the work area's bottom. Wine says more than the screen (779 + 19 on a 768-pixel one, panel
  // or none): never past the work area.
  Rect area = *m.workArea;
  area.bottom = std::max(area.top, std::min(area.bottom, m.fullScreenHeight + m.captionHeight));
  return area;
}

AppInfo Win32Desktop::App() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) {
      path.clear();
      break;
    }
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  AppInfo app;
  app.separator = '\\';
  const std::size_t slash = path.find_last_of(L"\\/");
  std::wstring folder = slash == std::wstring::npos ? L"" : path.substr(0, slash);
  if (folder.size() == 2 && folder[1] == L':') folder += L'\\';  // a drive's root keeps its slash
  std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
  if (const std::size_t dot = file.find_last_of(L'.'); dot != std::wstring::npos) {
    file.resize(dot);
  }
  app.folder = Utf8(folder);
  app.exeName = file.empty() ? "taskmole" : Utf8(file);
  return app;
}

std::optional<std::string> Win32Desktop::Environment(std::string_view name) {
  const std::wstring key = Wide(name);
  std::wstring value(64, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n =
        GetEnvironmentVariableW(key.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < value.size()) {
      value.resize(n);
      return Utf8(value);
    }
    value.resize(n);  // the size it asks for, its terminator counted
  }
}

std::string Win32Desktop::ToAnsi(std::string_view utf8) {
  return AnsiFromUtf8(utf8);
}

std::string Win32Desktop::FromAnsi(std::string_view ansi) {
  return Utf8FromAnsi(ansi);
}

void Win32Desktop::EndProcess() {
  if (timerRaised_) TimeEndPeriod(1);
  ExitProcess(0);
}

void Win32Desktop::EndProcessFailed(std::string_view why) {
  SayOnStandardError("taskmole: " + std::string(why) + "\n");
  if (timerRaised_) TimeEndPeriod(1);
  ExitProcess(1);
}

}  // namespace desktop::win32
