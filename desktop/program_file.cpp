#include "desktop/program_file.h"

#include <sys/auxv.h>

#include <array>
#include <filesystem>
#include <string>
#include <system_error>

namespace desktop {

namespace {

constexpr std::string_view kCommand = "taskmole";
// The front ends' programs, each the command with a suffix of its own.
constexpr std::array<std::string_view, 2> kFrontEndSuffixes = {"-x11", "-wayland"};

std::string CommandName(std::string name) {
  for (const std::string_view suffix : kFrontEndSuffixes) {
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      name.resize(name.size() - suffix.size());
      break;
    }
  }
  return name;
}

}  // namespace

AppInfo ProgramFromPaths(std::string_view executed, std::string_view selfLink) {
  namespace fs = std::filesystem;
  constexpr std::string_view kGone = " (deleted)";
  std::error_code ec;
  fs::path exe;
  if (!executed.empty()) {
    exe = fs::canonical(fs::path(executed), ec);
    if (ec) exe.clear();
  }
  if (exe.empty()) {
    std::string path(selfLink);
    if (path.ends_with(kGone)) path.resize(path.size() - kGone.size());
    exe = path;
  }
  AppInfo info;
  info.exeName = exe.empty() ? std::string(kCommand) : CommandName(exe.stem().string());
  info.folder = exe.parent_path().string();
  return info;
}

AppInfo RunningProgram() {
  // Not /proc/self/exe alone: started through the dynamic loader (ld-linux-x86-64.so.2
  // ./taskmole-x11) that names the loader, whose name would then name the settings file; the
  // loader hands the program's own path on in AT_EXECFN.
  static const AppInfo app = [] {
    const auto* given = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    return ProgramFromPaths(given != nullptr ? given : "", self);
  }();
  return app;
}

}  // namespace desktop
