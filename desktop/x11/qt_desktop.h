#pragma once
// The Linux desktop: Qt 6 widgets on X11, Xlib for the windows' outlines, XInput2 for keys.
#include <QFont>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "desktop/keyboard_take_back.h"
#include "desktop/platform.h"
#include "desktop/x11/qt_desktop_switch.h"
#include "desktop/x11/qt_dialog_owner.h"
#include "desktop/x11/qt_key_event_stop.h"
#include "desktop/x11/qt_key_state.h"
#include "desktop/x11/qt_keyboard_window.h"
#include "desktop/x11/qt_press_watch.h"
#include "desktop/x11/qt_windows.h"
#include "desktop/x11/qt_work_area.h"

namespace desktop::x11 {

class QtDesktop final : public Platform, public WindowHost {
 public:
  QtDesktop();
  ~QtDesktop() override;

  WindowId CreateWindow(const WindowSpec& spec) override;
  void DestroyWindow(WindowId w) override;
  void ReleaseDestroyed() override;
  void SetGeometry(WindowId w, const Rect& r) override;
  bool SetRegion(WindowId w, const std::optional<Region>& region) override;
  void Show(WindowId w) override;
  void Hide(WindowId w) override;
  void SetCaption(WindowId w, std::string_view caption) override;
  void SetIcon(WindowId w, const Picture& icon) override;
  Canvas& Image(WindowId w) override;
  void Invalidate(WindowId w) override;
  WindowId CreateButton(WindowId parent, const Rect& r, std::string_view caption, bool isDefault,
                        std::function<void()> onClick) override;

  int PopupMenu(WindowId owner, MenuItem& root,
                const std::function<void(MenuItem& submenu)>& aboutToOpen) override;
  void MessageBox(std::string_view text, std::string_view title) override;
  void RunModal(WindowId dialog, const std::function<bool()>& stillOpen) override;

  void ProcessPendingEvents() override;
  void WaitForEvents(int maxMs) override;
  void Sleep(int ms) override;
  void SleepUntil(std::uint32_t tick) override;
  std::uint32_t Tick() override;
  LocalTime Now() override;
  std::int16_t AsyncKeyState(int virtualKey) override;
  ScreenInfo Screen() override;
  std::optional<Rect> UsableArea() override;
  AppInfo App() override;
  std::optional<std::string> Environment(std::string_view name) override;
  [[noreturn]] void EndProcess() override;
  [[noreturn]] void EndProcessFailed(std::string_view why) override;

  // For the windows.
  Display* XDisplay() const override { return display_; }
  // Qt's own controls (buttons, menus, boxes) draw their text this many times larger, as the
  // game's text is on a scaled desktop.
  void SetTextScale(int scale) { textScale_ = scale; }
  QFont ControlFont() const;
  void Clicked() override;

 private:
  NativeWindow* Find(WindowId w) const;
  // Whether the X server is XWayland: its compositor, not an X focus request, moves the focus.
  bool OnXWayland() const;
  // A dialog or box the game waits on is shown again when a window manager minimises it.
  static void KeepReachable(QWidget& modal);
  // While the game waits on a dialog or box: a player who switched away from it finds it in no
  // task list or Alt-Tab, and comes back to it by clicking a window of the game.
  // The watch over the focus that the menu which opened it left ends as it shows: the focus
  // then belongs to the dialog or box, never behind it.
  // `away`: shown while the player was in another program, taking no input until asked.
  void WaitOn(QWidget* modal, bool away = false);
  void PressedWhileWaiting(unsigned long window);
  // Where the keyboard goes back to once a menu, box or dialog is gone: the game window that
  // had it, else one the game shows.
  void GiveKeysBack(const QPointer<QWidget>& before);
  // Watches for the window manager handing the focus on after a menu, box or dialog, and then
  // takes it back once by `takeBack`, with nothing of the player's in between: a window manager
  // hands it on once it has seen the window that had it go, which may be after the game gave it
  // back. The player's click or key elsewhere ends the watch (keyboard_take_back.h).
  void WatchForHandOn(std::function<void()> takeBack);
  void KeyboardLeft();
  // Where the keyboard went when it left the game, as the server tells.
  KeyboardTakeBack::Left WhereKeysWent();
  // Whether a window of another program has the keyboard that the game had: the player moved it.
  bool KeyboardElsewhere();
  bool IsGameWindow(unsigned long window) const;
  // After a click on the game under XWayland: the keyboard should come now. Where it does not,
  // a rule of the desktop's keeps it from the game, and the player is told what can give it.
  void CheckClickGaveKeys();
  // Under XWayland: asks the compositor for the keyboard, by the program's managed window.
  void WantKeys();
  // The window that dialogs and boxes belong to: under XWayland the managed window, so that
  // the compositor keeps them out of its task lists and gives the keyboard back to it when they
  // close; on X11 one mapped from the first dialog or box on.
  QWidget* DialogOwner() const {
    if (keyboard_) return keyboard_.get();
    return owner_.get();
  }
  // The owner mapped before the dialog or box maps, so that the window manager knows it by
  // then; it stays mapped: muffin listed a box whose owner had been mapped again.
  void OwnerUp();
  const std::optional<PrimaryMonitor>& Primary();
  // The runtime places top-level windows as if the primary monitor's top-left were (0, 0), as
  // it is on Windows; this is the one place that moves them to where that monitor is.
  Rect OnScreen(const Rect& r);
  void ScreenChanged();  // the monitors or the panels' room have changed

  Display* display_ = nullptr;  // Qt's own connection
  KeyState keys_;
  std::unique_ptr<KeyEventStop> keyEventStop_;
  std::unique_ptr<QSocketNotifier> keyNotifier_;
  QMetaObject::Connection focusWatch_;
  KeyboardTakeBack takeBack_;
  std::function<void()> take_;
  std::uint32_t lastInputTime_ = 0;           // the server time of the last key or button event had
  std::unique_ptr<KeyboardWindow> keyboard_;  // under XWayland only
  std::unique_ptr<DialogOwnerWindow> owner_;  // on X11 only
  std::unique_ptr<DesktopSwitchWatch> desktopSwitch_;  // under XWayland only
  QPointer<QWidget> waitingOn_;                        // the dialog or box open, if any
  bool modalAway_ = false;
  std::unique_ptr<PressWatch> pressWatch_;
  bool noKeysNoticeArmed_ = false;
  bool noKeysSaid_ = false;
  bool clickInVain_ = false;  // a click on the game did not bring the keyboard
  bool ruleSaid_ = false;
  bool clickCheckArmed_ = false;
  std::map<WindowId, QPointer<QWidget>> windows_;  // buttons included
  std::vector<QPointer<QWidget>> retired_;
  WindowId nextId_ = 1;
  int textScale_ = 1;
  std::optional<PrimaryMonitor> primary_;  // read again after a change of the monitors or panels
  bool primaryRead_ = false;
  std::unique_ptr<ScreenWatch> screenWatch_;
};

}  // namespace desktop::x11
