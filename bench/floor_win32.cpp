// The Windows floor: the least Win32 program that does what the game's rising mole does, to
// measure the Windows build under Wine against. A 30 x 29 popup tool window waits, risen and
// focused, for Return (the prompt); then it drops below the bottom line and rises and falls one
// pixel a pass, its region cut at the line, every 20 ms on absolute deadlines of the
// performance counter, letting its messages run once a pass.
#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <cstdint>
#include <vector>

#include "bench/floor_outline.h"

namespace {

namespace fl = bench::floor;

HDC picture = nullptr;
bool started = false;

LRESULT CALLBACK FloorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
             ps.rcPaint.bottom - ps.rcPaint.top, picture, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) started = true;
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

HRGN Outline(int rows) {
  fl::Box cut[fl::kOutlineBoxes];
  const int n = fl::CutOutline(rows, cut);
  if (n == 0) return CreateRectRgn(0, 0, 0, 0);
  std::vector<char> block(sizeof(RGNDATAHEADER) + sizeof(RECT) * static_cast<unsigned>(n));
  auto* data = reinterpret_cast<RGNDATA*>(block.data());
  data->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(n),
                            static_cast<DWORD>(sizeof(RECT) * static_cast<unsigned>(n)),
                            RECT{0, 0, fl::kWidth, rows}};
  auto* rects = reinterpret_cast<RECT*>(data->Buffer);
  for (int i = 0; i < n; ++i)
    rects[i] = RECT{cut[i].left, cut[i].top, cut[i].right, cut[i].bottom};
  return ExtCreateRegion(nullptr, static_cast<DWORD>(block.size()), data);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::int64_t Counter() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

using DelayFn = LONG(WINAPI*)(BOOLEAN alertable, LARGE_INTEGER* interval);

// Under Wine, ntdll's delay sleeps in the process to the microsecond, where a timer object is
// the Wine server's, to the millisecond and at server calls' cost: the game sleeps on the same.
// Elsewhere Sleep, to the millisecond.
DelayFn Delay() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return nullptr;
  const auto any = reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtDelayExecution"));
  return reinterpret_cast<DelayFn>(any);
}

// Lets the messages there are run, then sleeps until the counter reaches the deadline.
void WaitUntil(DelayFn delay, std::int64_t deadline, std::int64_t hz) {
  Pump();
  const std::int64_t left = deadline - Counter();
  if (left <= 0) return;
  LARGE_INTEGER due{};
  due.QuadPart = -(left * 10000000 / hz);  // relative, in 100 ns
  if (delay != nullptr) {
    delay(FALSE, &due);
  } else {
    Sleep(static_cast<DWORD>(left * 1000 / hz));
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  timeBeginPeriod(1);
  LARGE_INTEGER hz{};
  QueryPerformanceFrequency(&hz);
  const DelayFn delay = Delay();

  WNDCLASSW wc{};
  wc.lpfnWndProc = FloorProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = L"floor";
  RegisterClassW(&wc);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int bottom = work.bottom;

  HDC screen = GetDC(nullptr);
  picture = CreateCompatibleDC(screen);
  SelectObject(picture, CreateCompatibleBitmap(screen, fl::kWidth, fl::kHeight));
  ReleaseDC(nullptr, screen);
  HBRUSH brown = CreateSolidBrush(RGB(0x8b, 0x5a, 0x2b));
  RECT all{0, 0, fl::kWidth, fl::kHeight};
  FillRect(picture, &all, brown);

  HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"floor", L"floor", WS_POPUP, fl::kLeft,
                              bottom - fl::kHeight, fl::kWidth, fl::kHeight, nullptr, nullptr,
                              instance, nullptr);
  SetWindowRgn(hwnd, Outline(fl::kHeight), TRUE);
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  SetFocus(hwnd);

  // The prompt: nothing to do but wait.
  MSG msg;
  while (!started && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  fl::Rise rise(bottom);
  constexpr UINT kMove = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  SetWindowRgn(hwnd, Outline(rise.RowsAfterMove()), TRUE);
  SetWindowPos(hwnd, nullptr, fl::kLeft, rise.Top(), 0, 0, kMove);
  const std::int64_t pass = hz.QuadPart * fl::kPassMs / 1000;
  std::int64_t deadline = Counter();
  for (;;) {
    deadline += pass;
    rise.Step();
    if (const int rows = rise.RowsBeforeMove(); rows >= 0) SetWindowRgn(hwnd, Outline(rows), TRUE);
    SetWindowPos(hwnd, nullptr, fl::kLeft, rise.Top(), 0, 0, kMove);
    if (const int rows = rise.RowsAfterMove(); rows >= 0) SetWindowRgn(hwnd, Outline(rows), TRUE);
    WaitUntil(delay, deadline, hz.QuadPart);
    // Held up for more than a pass (the machine, not the program): on from now, no rush.
    if (Counter() - deadline > pass) deadline = Counter();
  }
}
