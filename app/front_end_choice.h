#pragma once
// Which front end the `taskmole` command starts: a table, one row a front end, and the facts
// of the session it is read against. Pure, so that every case is tested without a desktop.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

enum class FrontEnd { X11, Wayland };

// What the Wayland display named in the environment answered.
enum class WaylandAnswer {
  None,        // no WAYLAND_DISPLAY nor WAYLAND_SOCKET
  NoAnswer,    // named, but nothing answers there
  SocketOnly,  // a socket handed down (WAYLAND_SOCKET): one connection, the front end's
  Answered,    // its registry read: layerShellVersion holds what it offers (0: none)
};

struct SessionFacts {
  std::optional<FrontEnd> forced;
  WaylandAnswer wayland = WaylandAnswer::None;
  std::string waylandName;  // the display's name as given, for the messages
  unsigned layerShellVersion = 0;
  bool xDisplayNamed = false;  // DISPLAY set and not empty
  bool x11Installed = false;   // the front ends' programs beside the command
  bool waylandInstalled = false;
};

struct FrontEndRow {
  FrontEnd frontEnd;
  std::string_view name;     // as --front-end and TASKMOLE_FRONT_END spell it
  std::string_view program;  // beside the command
  std::string_view needs;    // said where it cannot work
};

// Preferred first: the native front end where the compositor keeps panels free and gives the
// keyboard on demand, else the X11 program (through XWayland where there is one).
std::span<const FrontEndRow> FrontEnds();
std::optional<FrontEnd> FrontEndNamed(std::string_view name);
const FrontEndRow& RowOf(FrontEnd frontEnd);

struct Choice {
  std::optional<FrontEnd> run;  // nullopt: the command ends with status 1 after `message`
  std::string message;          // one line for standard error, or empty
};

Choice ChooseFrontEnd(const SessionFacts& facts);

}  // namespace app
