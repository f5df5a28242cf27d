// The `taskmole` command's choice of front end: the facts of a session in, the program to
// become (or the one line it ends with) out; and its option, taken out of the arguments.
#include "app/front_end_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/chooser_command_line.h"

namespace app {
namespace {

using W = WaylandAnswer;
// Short names keep each row of the tables below to a line or so. They are used both for the front
// end that is forced and for the one expected to run.
constexpr auto kX11 = FrontEnd::X11;
constexpr auto kWayland = FrontEnd::Wayland;

// One row: the facts from forced to waylandInstalled go in, run and message are what has to come
// out. An empty forced means the player asked for nothing, an empty run means that no program is
// started. A row may expect both a program and a message, as on sway without the native program,
// where X11 is started with a notice.
struct Case {
  const char* what;
  std::optional<FrontEnd> forced;
  WaylandAnswer wayland;
  unsigned layerShell;
  bool xNamed;
  bool waylandInstalled;
  std::optional<FrontEnd> run;
  const char* message;  // the whole line, or "" for none
};

// The rows sit on both sides of each limit. Unforced, layer shell 3 still goes to X11 while 4 and
// 5 go to Wayland; forced, 3 is enough and only 0 is refused. A handed-down socket has version 0
// as well, yet it runs Wayland when forced or when no X display is named, so the version counts
// only for a display that answered.
TEST(FrontEndChoiceTest, TheTableReadAgainstTheSession) {
  // A Wayland front end that cannot be used is handled in two ways: unforced the choice falls back
  // to X11, forced it ends with an empty run and the reason. A change that lets forced rows fall
  // back breaks the last four.
  const Case cases[] = {
      // Unforced.
      {"an X11 session", {}, W::None, 0, true, true, kX11, ""},
      {"no display at all: X11 says so itself", {}, W::None, 0, false, true, kX11, ""},
      {"sway 1.7 (layer shell 4), no XWayland", {}, W::Answered, 4, false, true, kWayland, ""},
      {"sway 1.7 with XWayland", {}, W::Answered, 4, true, true, kWayland, ""},
      {"a newer layer shell", {}, W::Answered, 5, false, true, kWayland, ""},
      {"KWin 5.27 (layer shell 3 only)", {}, W::Answered, 3, true, true, kX11, ""},
      {"GNOME (no layer shell)", {}, W::Answered, 0, true, true, kX11, ""},
      {"a Wayland display that does not answer", {}, W::NoAnswer, 0, true, true, kX11, ""},
      {"a socket handed down, no X display", {}, W::SocketOnly, 0, false, true, kWayland, ""},
      {"a socket handed down beside an X display", {}, W::SocketOnly, 0, true, true, kX11, ""},
      {"sway, the native program not installed",
       {},
       W::Answered,
       4,
       false,
       false,
       kX11,
       "taskmole: taskmole-wayland is not installed beside taskmole; starting the x11 front end"},
      {"an X11 session, the native program not installed", {}, W::None, 0, true, false, kX11, ""},
      // Forced X11: wherever it is asked for (it says itself when no X display answers).
      {"x11 forced on sway", kX11, W::Answered, 4, true, true, kX11, ""},
      {"x11 forced with no display", kX11, W::None, 0, false, true, kX11, ""},
      // Forced Wayland: wherever a layer shell of any version is offered.
      {"wayland forced on KWin 5.27", kWayland, W::Answered, 3, true, true, kWayland, ""},
      {"wayland forced on sway", kWayland, W::Answered, 4, false, true, kWayland, ""},
      {"wayland forced on a handed-down socket", kWayland, W::SocketOnly, 0, true, true, kWayland,
       ""},
      {"wayland forced on an X11 session",
       kWayland,
       W::None,
       0,
       true,
       true,
       {},
       "taskmole: cannot use the wayland front end: no Wayland display is named "
       "(WAYLAND_DISPLAY)"},
      {"wayland forced where the display does not answer",
       kWayland,
       W::NoAnswer,
       0,
       true,
       true,
       {},
       "taskmole: cannot use the wayland front end: cannot connect to the Wayland display "
       "'wayland-9'"},
      {"wayland forced on GNOME",
       kWayland,
       W::Answered,
       0,
       true,
       true,
       {},
       "taskmole: cannot use the wayland front end: the Wayland compositor offers no layer shell "
       "(zwlr_layer_shell_v1)"},
      {"wayland forced, not installed",
       kWayland,
       W::Answered,
       4,
       true,
       false,
       {},
       "taskmole: cannot use the wayland front end: taskmole-wayland is not installed beside "
       "taskmole"},
  };
  for (const Case& c : cases) {
    // The checks below are shared by all rows, so this text is what tells which row failed.
    SCOPED_TRACE(c.what);
    SessionFacts facts;
    facts.forced = c.forced;
    facts.wayland = c.wayland;
    // Set in each row, though just one message quotes it. The rows with W::None carry the name
    // too, so the choice has to go by the answer and not by whether a name is there.
    facts.waylandName = "wayland-9";
    facts.layerShellVersion = c.layerShell;
    facts.xDisplayNamed = c.xNamed;
    // Fixed for the whole table; the next test covers a missing X11 program.
    facts.x11Installed = true;
    facts.waylandInstalled = c.waylandInstalled;
    const Choice choice = ChooseFrontEnd(facts);
    EXPECT_EQ(choice.run, c.run);
    // The whole text has to match. It has no line end, whereas the errors of ReadFrontEndOption
    // further down end in one.
    EXPECT_EQ(choice.message, c.message);
  }
}

// One set of facts is changed step by step, so each check builds on the lines before it.
// x11Installed is never set here: the expected messages rest on its default being false.
TEST(FrontEndChoiceTest, WithoutTheX11ProgramOnlyTheNativeOneCanRun) {
  SessionFacts facts;
  facts.wayland = W::Answered;
  facts.layerShellVersion = 3;  // KWin 5.27: the X11 program would be the one
  facts.waylandInstalled = true;
  Choice choice = ChooseFrontEnd(facts);
  EXPECT_EQ(choice.run, std::nullopt);
  EXPECT_EQ(choice.message, "taskmole: taskmole-x11 is not installed beside taskmole");
  // Forcing X11 leaves the outcome as it was, no program, but the message now says that the front
  // end asked for cannot be used.
  facts.forced = kX11;
  choice = ChooseFrontEnd(facts);
  EXPECT_EQ(choice.run, std::nullopt);
  EXPECT_EQ(
      choice.message,
      "taskmole: cannot use the x11 front end: taskmole-x11 is not installed beside taskmole");
  // The force has to go first, or the choice would still be refused for X11. With layer shell 4
  // the native program is then chosen, and the missing X11 one no longer matters.
  facts.forced.reset();
  facts.layerShellVersion = 4;
  EXPECT_EQ(ChooseFrontEnd(facts).run, kWayland);
}

TEST(FrontEndChoiceTest, EveryRowIsFoundByItsNameAndNothingElse) {
  for (const FrontEndRow& row : FrontEnds()) {
    EXPECT_EQ(FrontEndNamed(row.name), row.frontEnd);
    // Compares addresses, so RowOf has to return the table's own row and not a copy. Two rows for
    // the same front end would fail here too, since RowOf can return only one of them.
    EXPECT_EQ(&RowOf(row.frontEnd), &row);
    // Ties the program's file name to the option's value: the row named "x11" has to start
    // "taskmole-x11".
    EXPECT_EQ(std::string(row.program), "taskmole-" + std::string(row.name));
  }
  // Near misses: other case, a mere beginning, a trailing blank and the empty name. The match has
  // to be exact.
  for (const char* name : {"", "X11", "Wayland", "x", "x11 ", "qt", "win32"})
    EXPECT_EQ(FrontEndNamed(name), std::nullopt) << name;
}

TEST(FrontEndOptionTest, TheOptionWinsOverTheVariableAndLeavesTheRest) {
  // An unset variable and an empty one are separate inputs here, though both are expected to force
  // nothing. An error of "" means that the arguments were read, and only then do forced and others
  // count.
  struct OptionCase {
    std::vector<std::string> args;
    std::optional<std::string> variable;
    std::optional<FrontEnd> forced;
    std::vector<std::string> others;
    const char* error;
  };
  // An empty variable is ignored, but an empty option value is an error, even beside a good
  // variable. Of two options the later wins: wayland followed by x11 gives X11.
  const OptionCase cases[] = {
      {{}, {}, {}, {}, ""},
      {{}, "wayland", kWayland, {}, ""},
      {{}, "", {}, {}, ""},
      {{"--front-end=x11"}, {}, kX11, {}, ""},
      {{"--front-end", "wayland"}, {}, kWayland, {}, ""},
      {{"--front-end=x11"}, "wayland", kX11, {}, ""},
      {{"--front-end=wayland", "--front-end=x11"}, {}, kX11, {}, ""},
      {{"--bogus", "--front-end=x11", "two words"}, {}, kX11, {"--bogus", "two words"}, ""},
      {{"--front-end=qt"},
       {},
       {},
       {},
       "taskmole: invalid front end 'qt' (x11 or wayland; try "
       "'taskmole --help')\n"},
      {{"--front-end="},
       "x11",
       {},
       {},
       "taskmole: invalid front end '' (x11 or wayland; try "
       "'taskmole --help')\n"},
      {{},
       "X11",
       {},
       {},
       "taskmole: invalid TASKMOLE_FRONT_END 'X11' (x11 or wayland; try "
       "'taskmole --help')\n"},
      // A good option mends a bad variable: the option is what the player typed last.
      {{"--front-end=x11"}, "bogus", kX11, {}, ""},
      {{"--front-end"},
       {},
       {},
       {},
       "taskmole: option '--front-end' requires an argument (try "
       "'taskmole --help')\n"},
      // Only the whole option: a longer name is another option, for the front end to refuse.
      {{"--front-ends=x11"}, {}, {}, {"--front-ends=x11"}, ""},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + " " + c.variable.value_or("(unset)"));
    const FrontEndOption read = ReadFrontEndOption(c.args, c.variable);
    EXPECT_EQ(read.error, c.error);
    // After an error only its text is checked; what forced and others then hold is left open.
    if (*c.error != '\0') continue;
    EXPECT_EQ(read.forced, c.forced);
    // The rest has to keep its order and its word limits: "two words" stays one argument.
    EXPECT_EQ(read.others, c.others);
  }
}

}  // namespace
}  // namespace app
