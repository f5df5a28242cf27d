// The `taskmole` command: chooses the front end for this session and becomes it (the process
// stays the same), the program found beside the command's own file and nowhere else.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/chooser_command_line.h"
#include "app/command_line.h"
#include "app/front_end_choice.h"
#include "app/own_folder.h"
#include "app/wayland_probe.h"

namespace {

int Answer(const app::CommandLineAnswer& answer) {
  std::fputs(answer.out.c_str(), stdout);
  std::fputs(answer.err.c_str(), stderr);
  return std::fflush(stdout) == 0 ? answer.status : 1;
}

bool Executable(const std::filesystem::path& path) {
  return !path.empty() && access(path.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(path);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  // --help and --version first, as the GNU conventions have them: the first argument decides.
  if (!args.empty() && (args.front() == "--help" || args.front() == "--version"))
    return Answer(*app::AnswerCommandLine({args.front()}));
  const char* variable = std::getenv("TASKMOLE_FRONT_END");
  const app::FrontEndOption option = app::ReadFrontEndOption(
      args, variable != nullptr ? std::optional<std::string>(variable) : std::nullopt);
  if (!option.error.empty()) return Answer({2, {}, option.error});

  const std::filesystem::path folder = app::OwnFolder();
  app::SessionFacts facts;
  facts.forced = option.forced;
  const char* display = std::getenv("DISPLAY");
  facts.xDisplayNamed = display != nullptr && *display != '\0';
  facts.x11Installed = Executable(folder / app::RowOf(app::FrontEnd::X11).program);
  facts.waylandInstalled = Executable(folder / app::RowOf(app::FrontEnd::Wayland).program);
  // The X11 program needs no probe: it says itself, in one line, where no X display answers.
  if (!facts.forced || *facts.forced == app::FrontEnd::Wayland) app::ProbeWayland(facts);
  const app::Choice choice = app::ChooseFrontEnd(facts);
  if (!choice.message.empty()) std::fprintf(stderr, "%s\n", choice.message.c_str());
  if (!choice.run) return 1;

  // The rest of the command line is the front end's to answer, as it always has.
  const std::string program = (folder / app::RowOf(*choice.run).program).string();
  std::vector<char*> next = {const_cast<char*>(program.c_str())};
  for (const std::string& a : option.others)
    next.push_back(const_cast<char*>(a.c_str()));
  next.push_back(nullptr);
  execv(program.c_str(), next.data());
  std::fprintf(stderr, "taskmole: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
  return 1;
}
