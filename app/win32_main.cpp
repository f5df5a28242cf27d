// The Windows program: the game on user32 and GDI.
#include "desktop/win32/win32_system.h"

#include "desktop/win32/win32_desktop.h"
#include "desktop/win32/win32_language.h"
#include "game/main_loop.h"
#include "texts/language.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  texts::Use(texts::ForWindows(texts::EnvironmentLocale().forced,
                               desktop::win32::UserInterfaceLanguage()));
  desktop::win32::Win32Desktop desk(instance);
  desktop::SetPlatform(&desk);
  game::Main();
  return 0;
}
