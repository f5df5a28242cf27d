// Writes what KWin shows in an area of the screen to standard output, as a PPM, through its
// screenshot interface (org.kde.KWin.ScreenShot2): a call and one pipe, quick enough for a test
// that looks at the screen many times a second. KWin answers only a program that a desktop file
// lists with X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2.
//   taskmole_kwin_grab X Y W H
#include <fcntl.h>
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

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s X Y W H\n", argv[0]);
    return 2;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  const uint width = static_cast<uint>(std::atoi(argv[3]));
  const uint height = static_cast<uint>(std::atoi(argv[4]));
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return 1;
  QDBusPendingCall pending = [&] {
    QDBusMessage call = QDBusMessage::createMethodCall("org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                                       "org.kde.KWin.ScreenShot2", "CaptureArea");
    call << x << y << width << height << QVariantMap{{"native-resolution", true}}
         << QVariant::fromValue(QDBusUnixFileDescriptor(pipeFds[1]));
    close(pipeFds[1]);
    return QDBusConnection::sessionBus().asyncCall(call, 10000);
  }();
  pending.waitForFinished();
  const QDBusPendingReply<QVariantMap> reply = pending;
  if (reply.isError()) {
    std::fprintf(stderr, "kwin grab: %s\n", qPrintable(reply.error().message()));
    return 1;
  }
  const QVariantMap shot = reply.value();
  const int w = shot.value("width").toInt(), h = shot.value("height").toInt();
  const int stride = shot.value("stride").toInt();
  const auto format = static_cast<QImage::Format>(shot.value("format").toInt());
  // The pending call keeps a copy of the pipe's end: read as much as the picture holds, not
  // up to the pipe's end.
  QByteArray data;
  const qsizetype size = static_cast<qsizetype>(stride) * h;
  data.resize(w > 0 && h > 0 && stride > 0 ? size : 0);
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
    return 1;
  }
  const QImage image =
      QImage(reinterpret_cast<const uchar*>(data.constData()), w, h, stride, format)
          .convertToFormat(QImage::Format_RGB888);
  std::printf("P6\n%d %d\n255\n", w, h);
  for (int row = 0; row < h; ++row)
    std::fwrite(image.constScanLine(row), 3, static_cast<std::size_t>(w), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
