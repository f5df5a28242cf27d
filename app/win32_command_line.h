#pragma once
// The command line of the Windows program: its words, and where an answer to them is written.
#include <string>
#include <vector>

#include "app/command_line.h"

namespace app {

// The arguments of WinMain's command line (the program's name already left out), split at
// blanks outside double quotes, backslashes before a quote as the C runtime reads them.
std::vector<std::string> SplitCommandLine(const char* commandLine);

// Writes the answer where its reader sees it and gives its status: to the handles the program
// was given (a redirection; under Wine, the terminal), else to the console of the program that
// started it, else, started from no console at all, in a message box.
int Tell(const CommandLineAnswer& answer);

}  // namespace app
