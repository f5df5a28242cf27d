#pragma once
// The command line every program takes, as the GNU conventions have it: --help and --version
// answer on standard output and end the program; anything else is refused in one line on
// standard error, with status 2. The game itself takes no options, so none reaches it (the Linux
// command takes its --front-end out first: app/chooser_command_line.h).
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CommandLineAnswer {
  int status = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error
};

// The answer to the arguments after the program's name, nullopt when there are none (play).
// The first argument decides.
std::optional<CommandLineAnswer> AnswerCommandLine(const std::vector<std::string>& args);

}  // namespace app
