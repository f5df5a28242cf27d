// The player's command and folder, read from the program's own file: links followed, the
// kernel's mark of a replaced file and a front end's suffix dropped, so that every front end
// keeps the one settings file taskmole.ini.
#include "desktop/program_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/temp_folder.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

TEST(ProgramFileTest, NameDropsOnlyAWholeFrontEndSuffix) {
  struct Case {
    const char* file;
    const char* name;
  };
  const Case cases[] = {
      {"/usr/games/taskmole", "taskmole"},
      {"/usr/games/taskmole-x11", "taskmole"},
      {"/usr/games/taskmole-wayland", "taskmole"},
      // Names that merely hold a suffix, or are nothing but one, keep it.
      {"/usr/games/taskmole-x11-old", "taskmole-x11-old"},
      {"/usr/games/taskmole-x11b", "taskmole-x11b"},
      {"/usr/games/taskmole-waylandx", "taskmole-waylandx"},
      {"/usr/games/-x11", "-x11"},
      {"/usr/games/-wayland", "-wayland"},
      // One suffix only: a copy named for both loses the last.
      {"/usr/games/taskmole-x11-wayland", "taskmole-x11"},
      {"/opt/mole-x11", "mole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A path that leads to no file: the kernel's link names the program.
    const AppInfo app = ProgramFromPaths("", c.file);
    EXPECT_EQ(app.exeName, c.name);
    EXPECT_EQ(app.folder, fs::path(c.file).parent_path().string());
  }
}

TEST(ProgramFileTest, ReplacedProgramIsNamedWithoutTheKernelsMark) {
  // A package upgrade replaced the file while the game ran: the path it was started by leads
  // nowhere, and the link reads "... (deleted)".
  TempFolder temp;
  const fs::path gone = temp.Path() / "taskmole-x11";
  const AppInfo app = ProgramFromPaths(gone.string(), gone.string() + " (deleted)");
  EXPECT_EQ(app.exeName, "taskmole");
  EXPECT_EQ(app.folder, temp.Path().string());
}

TEST(ProgramFileTest, LinksAreFollowedToTheProgramsOwnFolder) {
  TempFolder temp;
  const fs::path real = fs::canonical(temp.Path());
  fs::create_directory(real / "games");
  fs::create_directory(real / "bin");
  std::ofstream(real / "games" / "taskmole-wayland") << "";
  fs::create_symlink(real / "games" / "taskmole-wayland", real / "bin" / "mole");
  const AppInfo app = ProgramFromPaths((real / "bin" / "mole").string(), "/elsewhere/ld.so");
  EXPECT_EQ(app.exeName, "taskmole");
  EXPECT_EQ(app.folder, (real / "games").string());
}

TEST(ProgramFileTest, NothingKnownIsTheCommandsOwnName) {
  const AppInfo app = ProgramFromPaths("", "");
  EXPECT_EQ(app.exeName, "taskmole");
  EXPECT_EQ(app.folder, "");
}

}  // namespace
}  // namespace desktop
