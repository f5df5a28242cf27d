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
  // Why `write` is empty, for the trace; "" when it is not.
  const char* why = "";
};

// The player's own file, in the player's data folder, once it exists: "taskmole" in an absolute
// $XDG_DATA_HOME, else in $HOME/.local/share when HOME is absolute (%APPDATA% on Windows); never
// a relative or shared place, nor one reached through another user's link. Otherwise beside the
// program (IniPath) where its folder may be written, else the player's own file to be made,
// the table beside the program read until then. Nothing is created here.
IniLocation FindIni(desktop::Platform& sys);

}  // namespace score
