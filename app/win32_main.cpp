// The Windows program: the game on user32 and GDI.
#include "desktop/win32/win32_system.h"

#include "app/win32_command_line.h"
#include "desktop/win32/win32_desktop.h"
#include "game/main_loop.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  if (const auto answer = app::AnswerCommandLine(app::SplitCommandLine(commandLine)))
    return app::Tell(*answer);
  desktop::win32::Win32Desktop desk(instance);
  desktop::SetPlatform(&desk);
  game::Main();
  return 0;
}
