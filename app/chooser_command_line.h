#pragma once
// The `taskmole` command's own option, --front-end=x11|wayland, taken out of the arguments
// before they go on to the front end, which answers the rest as it always has.
#include <optional>
#include <string>
#include <vector>

#include "app/front_end_choice.h"

namespace app {

struct FrontEndOption {
  std::optional<FrontEnd> forced;   // by the option, else by TASKMOLE_FRONT_END
  std::vector<std::string> others;  // for the front end, in their order
  std::string error;                // a bad value: one line for standard error, status 2
};

// args: the arguments after the command's name; variable: TASKMOLE_FRONT_END's value, if set.
// The option wins over the variable; "--front-end=NAME" and "--front-end NAME" alike.
FrontEndOption ReadFrontEndOption(const std::vector<std::string>& args,
                                  const std::optional<std::string>& variable);

}  // namespace app
