// The Windows program: the game on user32 and GDI.
#include "desktop/win32/win32_system.h"

#include <optional>
#include <string>

#include "desktop/desktop_scale.h"
#include "desktop/scaled_desktop.h"
#include "desktop/trace.h"
#include "desktop/win32/win32_desktop.h"
#include "desktop/win32/win32_language.h"
#include "game/main_loop.h"
#include "texts/language.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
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
