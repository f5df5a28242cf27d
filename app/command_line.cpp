/*
 * Decides the answer from the first argument by plain comparison and returns it as data: nothing
 * is printed here, so the caller writes both texts and ends with the status.
 */
#include "app/command_line.h"

namespace app {

namespace {

constexpr const char* kHelp =
    "Usage: taskmole [OPTION]\n"
    "Whack-a-mole on the strip of screen above the taskbar: Enter starts a round, a digit key\n"
    "hits the mole at its place, Esc ends the game.\n"
    "\n"
#ifndef _WIN32
    "      --front-end=NAME  play through the front end NAME, x11 or wayland, not the one\n"
    "                        chosen for the desktop (so does TASKMOLE_FRONT_END=NAME)\n"
    "      --help            display this help and exit\n"
    "      --version         output version information and exit\n";
#else
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n";
#endif

// TASKMOLE_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
constexpr const char* kVersion = "taskmole " TASKMOLE_VERSION
                                 "\n"
                                 "Copyright 2026 the taskmole developers.\n"
                                 "No licence terms have been given for this program.\n";

}  // namespace

std::optional<CommandLineAnswer> AnswerCommandLine(const std::vector<std::string>& args) {
  // This also keeps front() off an empty vector, where calling it is undefined.
  if (args.empty()) return std::nullopt;
  const std::string& first = args.front();
  if (first == "--help") return CommandLineAnswer{0, kHelp, {}};
  if (first == "--version") return CommandLineAnswer{0, kVersion, {}};
  // "-x" is called an option; a lone "-" (size 1) and an empty argument are called unexpected.
  const bool option = first.size() > 1 && first[0] == '-';
  return CommandLineAnswer{
      2,
      {},
      "taskmole: " + std::string(option ? "unrecognized option '" : "unexpected argument '") +
          first + "' (try 'taskmole --help')\n"};
}

}  // namespace app
