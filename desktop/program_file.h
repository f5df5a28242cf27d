#pragma once
// The running program's own file, as the settings and scores files are named from it (POSIX).
#include <string_view>

#include "desktop/platform.h"

namespace desktop {

// The player's command and its folder from the path the program was started by (executed,
// its links followed) or, where that path no longer leads to a file, the kernel's link to the
// program (selfLink, which may end in " (deleted)"). Every front end names itself by one
// command: a front end's suffix ("taskmole-x11", "taskmole-wayland") is dropped.
AppInfo ProgramFromPaths(std::string_view executed, std::string_view selfLink);

// The running program's, read once at the first call (a package upgrade may replace the file
// while the game runs).
AppInfo RunningProgram();

}  // namespace desktop
