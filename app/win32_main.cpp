// The Windows program: the game on user32 and GDI.
#include "desktop/win32/win32_system.h"

#include "app/win32_command_line.h"
#include "desktop/win32/win32_desktop.h"
#include "game/main_loop.h"

namespace {

// Every DLL loaded from now on, by the program or by the system's own DLLs on its behalf (the
// themes of the manifest's controls, say), comes from the system folder, never from the
// program's folder or the current one, where anyone may put one of the same name. A Windows 7
// without the update that brought SetDefaultDllDirectories at least leaves the current one out.
void LoadLibrariesFromSystemOnly() {
  using SetDirectories = BOOL(WINAPI*)(DWORD);
  const auto set = reinterpret_cast<SetDirectories>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (set != nullptr && set(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  SetDllDirectoryW(L"");
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  LoadLibrariesFromSystemOnly();
  if (const auto answer = app::AnswerCommandLine(app::SplitCommandLine(commandLine)))
    return app::Tell(*answer);
  desktop::win32::Win32Desktop desk(instance);
  desktop::SetPlatform(&desk);
  game::Main();
  return 0;
}
