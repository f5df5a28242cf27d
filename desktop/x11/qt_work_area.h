#pragma once
// Where the game lives on a desktop of several monitors: the primary's place on the X screen and
// what the panels leave of it. Qt gives a monitor's available geometry only where there is one
// monitor; with more it gives the whole monitor, as the window manager's work area is one
// rectangle for the whole desktop.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>
#include <optional>
#include <vector>

#include "desktop/monitor_area.h"

using Display = struct _XDisplay;
class QScreen;

namespace desktop::x11 {

// The struts of the mapped top-level windows and of the window manager's clients.
std::vector<Strut> ReadStruts(Display* display);

// The primary monitor's place on the X screen (nullopt: no screen), and the part of it that the
// panels leave free, both in X screen pixels.
struct PrimaryMonitor {
  Rect place;
  Rect usable;
};
std::optional<PrimaryMonitor> ReadPrimaryMonitor(Display* display);

// Calls `changed` (once events run again) whenever the monitors or the panels' room may have
// changed: a monitor added, removed, moved or made primary, the work area announced anew.
class ScreenWatch final : public QAbstractNativeEventFilter {
 public:
  ScreenWatch(Display* display, std::function<void()> changed);
  ~ScreenWatch() override;
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void Changed();
  void Follow(QScreen* screen);

  Display* display_;
  unsigned long root_;
  unsigned long workArea_;  // the _NET_WORKAREA atom
  int randrEvent_ = -1;     // RandR's first event code; -1 without it
  std::function<void()> changed_;
  bool queued_ = false;
  QObject context_;  // ends the connections and a queued call with the watch
};

}  // namespace desktop::x11
