// What KWin shows in an area of the screen, as a PPM, through its screenshot interface
// (org.kde.KWin.ScreenShot2): a call and one pipe. KWin answers only a program that a desktop
// file lists with X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2.
//   taskmole_kwin_grab X Y W H        writes the picture to standard output
//   taskmole_kwin_grab --serve SOCKET answers each connection's one line "X Y W H" with the
//                                     picture: no program to start for each, which a test that
//                                     looks at the screen many times a second cannot wait for
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The picture as a PPM; empty when KWin gave none.
QByteArray Capture(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  QDBusPendingCall pending = [&] {
    QDBusMessage call = QDBusMessage::createMethodCall("org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                                       "org.kde.KWin.ScreenShot2", "CaptureArea");
    call << x << y << static_cast<uint>(width) << static_cast<uint>(height)
         << QVariantMap{{"native-resolution", true}}
         << QVariant::fromValue(QDBusUnixFileDescriptor(pipeFds[1]));
    close(pipeFds[1]);
    return QDBusConnection::sessionBus().asyncCall(call, 10000);
  }();
  pending.waitForFinished();
  const QDBusPendingReply<QVariantMap> reply = pending;
  if (reply.isError()) {
    std::fprintf(stderr, "kwin grab: %s\n", qPrintable(reply.error().message()));
    close(pipeFds[0]);
    return {};
  }
  const QVariantMap shot = reply.value();
  const int w = shot.value("width").toInt(), h = shot.value("height").toInt();
  const int stride = shot.value("stride").toInt();
  const auto format = static_cast<QImage::Format>(shot.value("format").toInt());
  // The pending call keeps a copy of the pipe's end: read as much as the picture holds, not
  // up to the pipe's end.
  QByteArray data;
  data.resize(w > 0 && h > 0 && stride > 0 ? static_cast<qsizetype>(stride) * h : 0);
  for (qsizetype got = 0; got < data.size();) {
    const ssize_t n =
        read(pipeFds[0], data.data() + got, static_cast<std::size_t>(data.size() - got));
    if (n > 0)
      got += n;
    else if (n == 0 || errno != EINTR)
      data.resize(got);
  }
  close(pipeFds[0]);
  if (w <= 0 || h <= 0 || data.size() < static_cast<qsizetype>(stride) * h) {
    std::fprintf(stderr, "kwin grab: %lld bytes for %d x %d\n", static_cast<long long>(data.size()),
                 w, h);
    return {};
  }
  const QImage image =
      QImage(reinterpret_cast<const uchar*>(data.constData()), w, h, stride, format)
          .convertToFormat(QImage::Format_RGB888);
  QByteArray ppm = "P6\n" + QByteArray::number(w) + " " + QByteArray::number(h) + "\n255\n";
  for (int row = 0; row < h; ++row)
    ppm.append(reinterpret_cast<const char*>(image.constScanLine(row)), 3 * w);
  return ppm;
}

bool WriteAll(int fd, const QByteArray& data) {
  for (qsizetype sent = 0; sent < data.size();) {
    const ssize_t n =
        write(fd, data.constData() + sent, static_cast<std::size_t>(data.size() - sent));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

int Serve(const char* path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof addr.sun_path) return 2;
  std::strcpy(addr.sun_path, path);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const std::string partial = std::string(path) + ".new";
  sockaddr_un bound = addr;
  std::strncpy(bound.sun_path, partial.c_str(), sizeof bound.sun_path - 1);
  unlink(partial.c_str());
  // Bound under another name and renamed once listening: the socket is there only once it
  // answers.
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
      listen(listener, 8) != 0 || rename(partial.c_str(), path) != 0) {
    std::perror("kwin grab: the socket");
    return 1;
  }
  for (;;) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    char line[128] = {};
    std::size_t got = 0;
    while (got + 1 < sizeof line && std::memchr(line, '\n', got) == nullptr) {
      const ssize_t n = read(fd, line + got, sizeof line - 1 - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(line, "%d %d %d %d", &x, &y, &w, &h) == 4) WriteAll(fd, Capture(x, y, w, h));
    close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--serve") == 0) return Serve(argv[2]);
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s X Y W H | --serve SOCKET\n", argv[0]);
    return 2;
  }
  const QByteArray ppm =
      Capture(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  return !ppm.isEmpty() && WriteAll(STDOUT_FILENO, ppm) ? 0 : 1;
}
