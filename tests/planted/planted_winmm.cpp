// A winmm.dll such as anyone could plant beside the program: loaded, it leaves the file that
// PLANTED_MARKER names. It offers what the program once imported from the system's winmm.
#include <windows.h>

namespace {

void LeaveMarker() {
  wchar_t marker[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"PLANTED_MARKER", marker, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD why, LPVOID) {
  if (why == DLL_PROCESS_ATTACH) LeaveMarker();
  return TRUE;
}

__declspec(dllexport) UINT WINAPI timeBeginPeriod(UINT) {
  return 0;
}
__declspec(dllexport) UINT WINAPI timeEndPeriod(UINT) {
  return 0;
}
__declspec(dllexport) DWORD WINAPI timeGetTime() {
  return GetTickCount();
}
}
