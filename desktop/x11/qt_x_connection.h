#pragma once
// Every X connection the program opens, Qt's and its own: the same bound on the server's first
// answer, the same line where none comes, and the same end when the display goes away.
using Display = struct _XDisplay;
using xcb_connection_t = struct xcb_connection_t;

namespace desktop::x11 {

// "cannot open the X display" on standard error, and status 1.
[[noreturn]] void NoDisplay(const char* name);

// Opens a connection with Xlib's own open, `open`. A display that takes the connection and never
// answers would hold the program for good with nothing said, and one that is not there would
// leave Qt to abort with a core dump: either ends the program as NoDisplay does.
Display* OpenInTime(const char* name, Display* (*open)(const char*));

// From now on, the display going away ends the program at once, whichever connection notices
// first: one line, status 1, and nothing run that needs the application alive. Xlib's own
// handler and Qt's call exit() from inside an event read, which runs the static destructors
// under a live application. Called once the application is made (Qt puts in its own handler as
// it connects), with Qt's own connection.
void EndWhenTheDisplayGoes(xcb_connection_t* qtConnection);

}  // namespace desktop::x11
