#include "desktop/win32/win32_winmm.h"

#include <mmsystem.h>

#include <string>

namespace desktop::win32 {

namespace {

using Period = UINT(WINAPI*)(UINT);
using Clock = DWORD(WINAPI*)();

struct Winmm {
  Period begin = nullptr;
  Period end = nullptr;
  Clock now = nullptr;
};

template <typename F>
F Function(HMODULE module, const char* name) {
  // Through void (*)(), the one function type any other may be cast from without a warning.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const Winmm& Loaded() {
  static const Winmm winmm = [] {
    Winmm w;
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return w;
    const std::wstring path = std::wstring(folder, length) + L"\\winmm.dll";
    // Named by its full path, with the DLLs it needs looked for in its own folder first.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) return w;
    w.begin = Function<Period>(module, "timeBeginPeriod");
    w.end = Function<Period>(module, "timeEndPeriod");
    w.now = Function<Clock>(module, "timeGetTime");
    return w;
  }();
  return winmm;
}

}  // namespace

UINT TimeBeginPeriod(UINT ms) {
  return Loaded().begin != nullptr ? Loaded().begin(ms) : TIMERR_NOCANDO;
}

UINT TimeEndPeriod(UINT ms) {
  return Loaded().end != nullptr ? Loaded().end(ms) : TIMERR_NOCANDO;
}

DWORD TimeGetTime() {
  return Loaded().now != nullptr ? Loaded().now() : GetTickCount();
}

}  // namespace desktop::win32
