// Starts kwin_wayland with XWayland on the first free X display from FIRST up, as
// kwin_wayland_wrapper does from :0: takes the display's lock file, makes its two listening
// sockets and hands them to kwin, which passes them on to XWayland. The lock file holds this
// process's id, which kwin's becomes: the display is kept from other servers while kwin runs.
//   taskmole_x_display FIRST XAUTHORITY -- kwin_wayland arguments...
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int ListenOn(const std::string& path, bool abstract) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path + offset, path.data(), path.size());
  const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                  path.size() + (abstract ? 0 : 1));
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);  // inherited by kwin: no close-on-exec
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0 || listen(fd, 64) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: %s FIRST XAUTHORITY -- kwin_wayland arguments...\n", argv[0]);
    return 2;
  }
  const int first = std::atoi(argv[1]);
  const std::string xauthority = argv[2];
  mkdir("/tmp/.X11-unix", 01777);
  // One run at a time looks for a number; each lock file is taken with O_EXCL besides.
  const int scan = open("/tmp/taskmole-kde-displays.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (scan < 0 || flock(scan, LOCK_EX) != 0) {
    std::perror("x display: the scan lock");
    return 1;
  }
  int unixFd = -1, abstractFd = -1, number = -1;
  for (int n = first; n < first + 100 && number < 0; ++n) {
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
    if (Exists(lock) || Exists(path)) continue;
    const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (fd < 0) continue;
    char pid[16];
    std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
    const bool written = write(fd, pid, 11) == 11;
    close(fd);
    if (written) {
      unixFd = ListenOn(path, false);
      abstractFd = unixFd >= 0 ? ListenOn(path, true) : -1;
    }
    if (abstractFd >= 0) {
      number = n;
      break;
    }
    if (unixFd >= 0) {
      close(unixFd);
      unlink(path.c_str());
    }
    unlink(lock.c_str());
  }
  close(scan);
  if (number < 0) {
    std::fprintf(stderr, "x display: no free display in :%d to :%d\n", first, first + 99);
    return 1;
  }
  const int made = open(xauthority.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (made >= 0) close(made);
  std::vector<std::string> args(argv + 4, argv + argc);
  for (const int fd : {unixFd, abstractFd}) {
    args.push_back("--xwayland-fd");
    args.push_back(std::to_string(fd));
  }
  args.insert(args.end(), {"--xwayland-display", ":" + std::to_string(number),
                           "--xwayland-xauthority", xauthority});
  std::vector<char*> execArgs;
  for (std::string& a : args)
    execArgs.push_back(a.data());
  execArgs.push_back(nullptr);
  execv(execArgs[0], execArgs.data());
  std::perror("x display: kwin_wayland");
  return 1;
}
