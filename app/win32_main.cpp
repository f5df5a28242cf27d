// The Windows program: the game on user32 and GDI.
#include "desktop/win32/win32_system.h"

#include <optional>
#include <string>

#include "app/win32_command_line.h"
#include "desktop/desktop_scale.h"
#include "desktop/scaled_desktop.h"
#include "desktop/trace.h"
#include "desktop/win32/win32_desktop.h"
#include "desktop/win32/win32_language.h"
#include "game/main_loop.h"
#include "texts/language.h"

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
  texts::Use(texts::ForWindows(texts::EnvironmentLocale().forced,
                               desktop::win32::UserInterfaceLanguage()));
  desktop::win32::Win32Desktop desk(instance);
  // The game is drawn for a screen of 96 dpi: on a denser one it is scaled as a whole, by the
  // whole factor the system's density holds (2 at 192 dpi, 1 at 144), as the Linux build
  // follows its desktop's scale. Chosen once: the density a program sees stays as it started.
  const int scale = desktop::ScaleForDpi(desk.SystemDpi());
  desk.SetTextScale(scale);
  desktop::Trace("scale", std::to_string(desk.SystemDpi()) + " dpi, " + std::to_string(scale));
  std::optional<desktop::ScaledDesktop> scaled;
  if (scale > 1) scaled.emplace(desk, scale);
  desktop::SetPlatform(scaled ? static_cast<desktop::Platform*>(&*scaled) : &desk);
  game::Main();
  return 0;
}
