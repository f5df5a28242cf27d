#include "desktop/x11/qt_x_connection.h"

#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

// Xlib's macros last, after the headers they would break.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace desktop::x11 {

namespace {

// How long a display may take to answer a new connection before it counts as none.
constexpr auto kAnswerWait = std::chrono::seconds(5);

std::string DisplayName(const char* name) {
  if (name == nullptr) name = std::getenv("DISPLAY");
  return name != nullptr ? name : "";
}

// The display's name, read while the application was whole: not read again as it goes.
std::string& GoneName() {
  static std::string name;
  return name;
}

[[noreturn]] void DisplayGone() {
  const std::string line = "taskmole: the X display '" + GoneName() + "' went away\n";
  // write(), not stdio: the end may come from inside any call, stdio's own included.
  [[maybe_unused]] const ssize_t n = write(2, line.data(), line.size());
  _exit(1);
}

int OnIOError(Display*) {
  DisplayGone();
}

#ifdef TASKMOLE_X_IO_ERROR_EXIT_HANDLER
void OnIOErrorExit(Display*, void*) {
  DisplayGone();
}
#endif

QtMessageHandler gQtHandler = nullptr;
xcb_connection_t* gQtConnection = nullptr;

// Qt's own connection: it says what failed on it (a picture it could not send, then that the
// connection broke), then calls exit(). Whatever it says once the connection is broken is that.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (gQtConnection != nullptr && xcb_connection_has_error(gQtConnection) != 0) {
    DisplayGone();
  }
  if (gQtHandler != nullptr) gQtHandler(type, context, text);
}

}  // namespace

void NoDisplay(const char* name) {
  std::fprintf(stderr, "taskmole: cannot open the X display '%s'\n", DisplayName(name).c_str());
  std::_Exit(1);
}

Display* OpenInTime(const char* name, Display* (*open)(const char*)) {
  // The open runs on a thread of its own, which is left behind, stuck in its read, when the
  // display keeps silent: the program then ends at once.
  std::packaged_task<Display*()> opening([name, open] { return open(name); });
  std::future<Display*> answer = opening.get_future();
  std::thread opener(std::move(opening));
  if (answer.wait_for(kAnswerWait) != std::future_status::ready) NoDisplay(name);
  opener.join();
  Display* display = answer.get();
  if (display == nullptr) NoDisplay(name);
#ifdef TASKMOLE_X_IO_ERROR_EXIT_HANDLER
  XSetIOErrorExitHandler(display, OnIOErrorExit, nullptr);
#endif
  return display;
}

void EndWhenTheDisplayGoes(xcb_connection_t* qtConnection) {
  GoneName() = DisplayName(nullptr);
  gQtConnection = qtConnection;
  XSetIOErrorHandler(OnIOError);
  gQtHandler = qInstallMessageHandler(OnQtMessage);
  // Qt's exit() where its message is not known: the program itself never calls exit(), it ends
  // by _Exit, so whoever calls it has given up on the display.
  std::atexit([] { _exit(1); });
}

}  // namespace desktop::x11
