/*
 * Walks the arguments once, separating the front-end option from the rest, and only then looks up
 * the winning name, so an overridden TASKMOLE_FRONT_END is never checked or complained about.
 */
#include "app/chooser_command_line.h"

#include <string_view>

namespace app {

namespace {

constexpr std::string_view kOption = "--front-end";

std::string Invalid(std::string_view what, std::string_view value) {
  return "taskmole: invalid " + std::string(what) + " '" + std::string(value) +
         "' (x11 or wayland; try 'taskmole --help')\n";
}

}  // namespace

FrontEndOption ReadFrontEndOption(const std::vector<std::string>& args,
                                  const std::optional<std::string>& variable) {
  FrontEndOption read;
  std::optional<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == kOption) {
      if (i + 1 == args.size()) {
        read.error =
            "taskmole: option '--front-end' requires an argument (try 'taskmole --help')\n";
        return read;
      }
      // Advancing i keeps the value out of others; a repeated option overwrites given, so the last
      // one wins.
      given = args[++i];
    } else if (a.starts_with(std::string(kOption) + "=")) {
      // "--front-end=" gives an empty name, which is refused below, while an empty variable counts
      // as unset.
      given = a.substr(kOption.size() + 1);
    } else {
      read.others.push_back(a);
    }
  }
  if (given) {
    read.forced = FrontEndNamed(*given);
    if (!read.forced) read.error = Invalid("front end", *given);
  } else if (variable && !variable->empty()) {
    read.forced = FrontEndNamed(*variable);
    if (!read.forced) read.error = Invalid("TASKMOLE_FRONT_END", *variable);
  }
  return read;
}

}  // namespace app
