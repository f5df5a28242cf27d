#pragma once
// Where the settings file is read from and written to.
#include <filesystem>
#include <string>

#include "desktop/platform.h"

namespace score {

// folder + name + ".ini", with the separator between them unless the folder already ends with
// it (a drive's root). An empty folder gives the bare file name, in the current folder, rather
// than a path that would start at the root.
std::string IniPath(const desktop::AppInfo& app);

struct IniLocation {
  // The file a read goes to.
  std::filesystem::path read;
  // The file a write goes to; empty when the program has nowhere to save (writes are refused).
  // It differs from `read` only while the player's own copy is not made yet: the first write
  // then starts from the table beside the program.
  std::filesystem::path write;
};

// Beside the program (IniPath) where its folder may be written. Otherwise the player's data
// folder, "taskmole" in an absolute $XDG_DATA_HOME, else in $HOME/.local/share when HOME is
// absolute; never a relative or shared place. The table beside the program is read until the
// player's own file exists. Nothing is created here.
IniLocation FindIni(desktop::Platform& sys);

}  // namespace score
