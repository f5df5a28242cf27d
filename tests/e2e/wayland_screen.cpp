/*
 * Takes screenshots and sends input through a Wayland session, choosing the way by environment
 * variables read on each call. A grab runs a command and reads its picture from a pipe. Keys go
 * through wtype child processes: a held key lasts as long as its process, which a shared map
 * remembers from the press to the release. Session requests go line by line over one socket,
 * opened at the first request and again after a failure.
 */
#include "tests/e2e/wayland_screen.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

pid_t Start(std::vector<std::string> args) {
  // These pointers lead into args, taken by value so that they stay valid up to the exec.
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[0], argv.data());
    // Reached only when exec failed; _exit keeps the child from flushing stdio buffers copied from
    // the test.
    _exit(127);
  }
  return pid;
}

// Gives the exit code, or -1 when the fork failed or a signal ended the program.
int Run(std::vector<std::string> args) {
  const pid_t pid = Start(std::move(args));
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<QImage> CompositorGrab(const desktop::Rect& area) {
  if (std::getenv("E2E_WAYLAND_SCREEN") == nullptr) return std::nullopt;
  QImage out(std::max(0, area.right - area.left), std::max(0, area.bottom - area.top),
             QImage::Format_RGB32);
  out.fill(Qt::black);
  // An empty area makes a null image, and no command is run for it.
  if (out.isNull()) return out;
  // The area's numbers are the only words added to the session's own command.
  const char* grab = std::getenv("E2E_GRAB");
  // For the area {10, 20, 110, 70} the words are "10 20 100 50" after E2E_GRAB's command, or
  // '10,20 100x50' for grim.
  const std::string command =
      grab != nullptr && *grab != '\0'
          ? std::string(grab) + " " + std::to_string(area.left) + " " + std::to_string(area.top) +
                " " + std::to_string(out.width()) + " " + std::to_string(out.height())
          : "grim -t ppm -g '" + std::to_string(area.left) + "," + std::to_string(area.top) + " " +
                std::to_string(out.width()) + "x" + std::to_string(out.height()) + "' -";
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  QByteArray data;
  char buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    data.append(buffer, static_cast<qsizetype>(n));
  pclose(pipe);
  QImage shot;
  if (!shot.loadFromData(data)) return out;  // PNG or PPM, told by its first bytes
  // The temporary painter ends with this statement, so the drawing is done before out is returned.
  QPainter(&out).drawImage(0, 0, shot.convertToFormat(QImage::Format_RGB32));
  return out;
}

namespace {

// With E2E_WTYPE_KEYS "a Return" the command starts "wtype -p a -p Return", and args follow.
std::vector<std::string> WtypeWith(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"wtype"};
  // Releases of keys that are up do nothing, but put the keys in the map in this order.
  const char* keys = std::getenv("E2E_WTYPE_KEYS");
  std::istringstream names(keys != nullptr ? keys : "");
  for (std::string key; names >> key;) {
    argv.push_back("-p");
    argv.push_back(key);
  }
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The wtype that holds each key down: the compositor lets go of its keys when it ends.
std::map<std::string, pid_t>& Holders() {
  static std::map<std::string, pid_t> holders;
  return holders;
}

}  // namespace

bool Wtype(const std::vector<std::string>& args) {
  return Run(WtypeWith(args)) == 0;
}

bool CompositorKey(const char* name, bool down) {
  if (std::getenv("E2E_WAYLAND_KEYS") == nullptr) return false;
  // Nothing is started for a null name, yet the caller is told not to turn to XTEST.
  if (name == nullptr) return true;
  auto& holders = Holders();
  // A second press also ends the earlier holder, so a key has one process at most. Waiting for it
  // reaps the child before a new one starts.
  if (auto held = holders.find(name); held != holders.end()) {
    kill(held->second, SIGTERM);
    waitpid(held->second, nullptr, 0);
    holders.erase(held);
  }
  if (down) {
    // Pressed, and held until released here (or for a minute at most).
    const pid_t pid = Start(WtypeWith({"-P", name, "-s", "60000", "-p", name}));
    if (pid > 0) holders[name] = pid;
  }
  return true;
}

bool HasSessionInput() {
  const char* path = std::getenv("E2E_INPUT_SOCKET");
  return path != nullptr && *path != '\0';
}

namespace {

// One connection to the input daemon for the whole run, its requests answered in order.
class InputConnection {
 public:
  ~InputConnection() {
    if (fd_ >= 0) close(fd_);
  }
  // Sends one line and blocks for one line back. Since send may take only part of the request, the
  // loop goes on from where it stopped; MSG_NOSIGNAL turns a closed peer into an error instead of
  // a SIGPIPE.
  std::string Ask(const std::string& request) {
    if (fd_ < 0) Connect();
    const std::string line = request + "\n";
    for (std::size_t sent = 0; sent < line.size();) {
      const ssize_t n = send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) Fail("cannot send \"" + request + "\"");
      sent += static_cast<std::size_t>(n);
    }
    // Read byte by byte, so nothing after the newline is taken.
    std::string answer;
    for (char ch; answer.empty() || answer.back() != '\n';) {
      const ssize_t n = recv(fd_, &ch, 1, 0);
      if (n <= 0) Fail("no answer to \"" + request + "\"");
      answer += ch;
    }
    answer.pop_back();
    return answer;
  }

 private:
  void Connect() {
    const char* path = std::getenv("E2E_INPUT_SOCKET");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path would leave no room for its closing zero.
    if (path == nullptr || std::strlen(path) >= sizeof address.sun_path)
      throw std::runtime_error("E2E_INPUT_SOCKET names no usable socket");
    std::strcpy(address.sun_path, path);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) Fail("no socket for the input daemon");
    // A compositor that stopped answering ends the test instead of hanging it.
    const timeval bound{60, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      Fail(std::string("cannot reach the input daemon at ") + path);
  }
  [[noreturn]] void Fail(const std::string& what) {
    if (fd_ >= 0) close(fd_);
    // With fd_ back at -1 the next Ask connects afresh, and a late answer to this request cannot
    // be taken for the next one's.
    fd_ = -1;
    throw std::runtime_error(what);
  }
  int fd_ = -1;
};

}  // namespace

bool SessionInput(const std::string& request) {
  if (!HasSessionInput()) return false;
  static InputConnection connection;
  const std::string answer = connection.Ask(request);
  if (answer.rfind("ok", 0) != 0)
    throw std::runtime_error("the input daemon refused \"" + request + "\": " + answer);
  return true;
}

}  // namespace e2e
