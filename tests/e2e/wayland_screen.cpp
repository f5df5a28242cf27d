#include "tests/e2e/wayland_screen.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace e2e {

namespace {

pid_t Start(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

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
  if (out.isNull()) return out;
  const std::string geometry = std::to_string(area.left) + "," + std::to_string(area.top) + " " +
                               std::to_string(out.width()) + "x" + std::to_string(out.height());
  FILE* pipe = popen(("grim -t ppm -g '" + geometry + "' - 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  QByteArray data;
  char buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    data.append(buffer, static_cast<qsizetype>(n));
  pclose(pipe);
  QImage shot;
  if (!shot.loadFromData(data, "PPM")) return out;
  QPainter(&out).drawImage(0, 0, shot.convertToFormat(QImage::Format_RGB32));
  return out;
}

namespace {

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
  if (name == nullptr) return true;
  auto& holders = Holders();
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

}  // namespace e2e
