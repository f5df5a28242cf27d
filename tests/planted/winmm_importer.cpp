// A program that imports winmm the way taskmole.exe once did: beside the planted winmm.dll,
// it shows that the planted one is what such an import loads.
#include <windows.h>

extern "C" __declspec(dllimport) DWORD WINAPI timeGetTime();

int main() {
  return timeGetTime() == 0 ? 1 : 0;
}
