#include "desktop/x11/qt_desktop.h"

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <thread>

#include "desktop/posix_clock.h"
#include "desktop/program_file.h"
#include "desktop/trace.h"
#include "desktop/window_rules.h"
#include "desktop/x11/qt_x11.h"
#include "desktop/x11/qt_x_connection.h"

namespace desktop::x11 {

namespace {

// How long a wait for the player's keys sleeps at most when every key wakes it anyway.
constexpr int kKeyWaitMs = 500;
// How long the compositor has to give the game the keyboard before the player is told.
constexpr int kNoKeysNoticeMs = 5000;
// How long after a click on the game the keyboard has to come before a rule is taken to keep it.
constexpr int kClickAnswerMs = 2000;

constexpr const char* kNoKeysNotice =
    "taskmole: the desktop has not given the game the keyboard, so it hears no keys; click the "
    "mole to give it, or play in an X11 session\n";
// Where a click cannot give it either: a window rule of the player's keeps the focus from it.
constexpr const char* kRuleNotice =
    "taskmole: the desktop has not given the game the keyboard, so it hears no keys; a window "
    "rule keeps it from the game even on a click: lift the rule, or play in an X11 session\n";

}  // namespace

QtDesktop::QtDesktop() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 != nullptr) display_ = x11->display();
  // Not on X11 after all: the same word as for a display that cannot be opened.
  if (display_ == nullptr) NoDisplay(nullptr);
  EndWhenTheDisplayGoes(x11->connection());
  App();
  InstallFontSubstitutes();
  if (keys_.Connected()) {
    keyEventStop_ = std::make_unique<KeyEventStop>(display_);
    keyNotifier_ = std::make_unique<QSocketNotifier>(keys_.Fd(), QSocketNotifier::Read);
    QObject::connect(keyNotifier_.get(), &QSocketNotifier::activated, [this] { keys_.Drain(); });
  }
  screenWatch_ = std::make_unique<ScreenWatch>(display_, [this] { ScreenChanged(); });
  if (OnXWayland()) {
    keyboard_ = std::make_unique<KeyboardWindow>(display_);
    desktopSwitch_ =
        std::make_unique<DesktopSwitchWatch>(display_, [this] { keyboard_->AskForKeyboard(); });
  } else {
    owner_ = std::make_unique<DialogOwnerWindow>(display_);
  }
  pressWatch_ = std::make_unique<PressWatch>(
      display_, [this](unsigned long window) { PressedWhileWaiting(window); },
      [this](std::uint32_t time) {
        lastInputTime_ = time;
        takeBack_.InputToGame(time);
      });
}

void QtDesktop::WaitOn(QWidget* modal, bool away) {
  waitingOn_ = modal;
  modalAway_ = away;
  if (modal != nullptr) takeBack_.End();
}

void QtDesktop::PressedWhileWaiting(unsigned long window) {
  if (waitingOn_ == nullptr || !waitingOn_->isVisible()) return;
  const QWidget* pressed = QWidget::find(window);
  const auto* top =
      pressed != nullptr ? dynamic_cast<const NativeWindow*>(pressed->window()) : nullptr;
  const bool onModal = pressed != nullptr && pressed->window() == waitingOn_;
  if (!onModal && (top == nullptr || top->Style() != WindowStyle::Borderless)) return;
  // A box shown while the player was elsewhere shows again as if just opened by the player.
  if (modalAway_) {
    modalAway_ = false;
    MapAgainForThePlayer(display_, waitingOn_->winId(), lastInputTime_);
  }
  if (Tracing()) Trace("focus", onModal ? "pressed the box" : "pressed the game");
  // Once Qt has read the press: the window manager weighs an activation by the time of the
  // player's last action, and the request carries the time of the last event Qt read.
  QTimer::singleShot(0, waitingOn_, [modal = waitingOn_] {
    if (modal == nullptr || !modal->isVisible()) return;
    modal->raise();
    modal->activateWindow();
  });
}

void QtDesktop::OwnerUp() {
  if (owner_ == nullptr) return;
  // Window managers centre a dialog on its owner (KWin, mutter): the owner stands where the
  // dialogs and boxes belong, in the middle of the primary monitor's usable area.
  if (const auto& primary = Primary()) {
    const Rect& u = primary->usable;
    owner_->move((u.left + u.right) / 2, (u.top + u.bottom) / 2);
  }
  if (!owner_->isVisible()) owner_->show();
}

void QtDesktop::WantKeys() {
  if (keyboard_ == nullptr || QGuiApplication::focusWindow() != nullptr) return;
  if (Tracing()) Trace("focus", "asked");
  keyboard_->AskForKeyboard();
  if (noKeysNoticeArmed_) return;
  noKeysNoticeArmed_ = true;
  QTimer::singleShot(kNoKeysNoticeMs, keyboard_.get(), [this] {
    if (keyboard_->EverFocused()) return;
    noKeysSaid_ = true;
    ruleSaid_ = clickInVain_;
    std::fputs(clickInVain_ ? kRuleNotice : kNoKeysNotice, stderr);
  });
}

void QtDesktop::CheckClickGaveKeys() {
  if (keyboard_ == nullptr || keyboard_->EverFocused() || ruleSaid_ || clickCheckArmed_) return;
  clickCheckArmed_ = true;
  QTimer::singleShot(kClickAnswerMs, keyboard_.get(), [this] {
    clickCheckArmed_ = false;
    if (keyboard_->EverFocused()) return;
    clickInVain_ = true;
    // Said now only if the first notice told the player to click: it would be untrue by now.
    if (!noKeysSaid_ || ruleSaid_) return;
    ruleSaid_ = true;
    std::fputs(kRuleNotice, stderr);
  });
}

bool QtDesktop::OnXWayland() const {
  if (HasXWaylandExtension(display_)) return true;
  // XWayland before 23.1 has no extension of its own; it names its outputs XWAYLAND0 ...
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen->name().startsWith(QLatin1String("XWAYLAND"))) return true;
  }
  return false;
}

void QtDesktop::Clicked() {
  WantKeys();
  CheckClickGaveKeys();
}

bool QtDesktop::IsGameWindow(unsigned long window) const {
  for (const QWindow* w : QGuiApplication::allWindows()) {
    if (w->handle() != nullptr && w->winId() == window) return true;
  }
  return false;
}

bool QtDesktop::KeyboardElsewhere() {
  if (QGuiApplication::focusWindow() != nullptr) return false;
  // Under XWayland another program's window has it once the game had it and lost it.
  if (keyboard_ != nullptr) return keyboard_->EverFocused();
  const unsigned long focus = FocusedWindow(display_);
  return focus != 0 && !IsGameWindow(focus);
}

void QtDesktop::ScreenChanged() {
  const Rect before = OnScreen(Rect{});
  primaryRead_ = false;
  const Rect after = OnScreen(Rect{});
  if (after != before) {
    // The primary has moved: the windows go with it, to where the runtime has them on it.
    const QPoint by(after.left - before.left, after.top - before.top);
    for (auto& [id, widget] : windows_) {
      auto* win = dynamic_cast<NativeWindow*>(widget.data());
      if (win != nullptr && win->Style() != WindowStyle::Child) win->move(win->pos() + by);
    }
  }
  UsableAreaChanged();
}

QtDesktop::~QtDesktop() = default;

QFont QtDesktop::ControlFont() const {
  Font font;
  font.size *= static_cast<float>(textScale_);
  return ToQFont(font);
}

NativeWindow* QtDesktop::Find(WindowId w) const {
  auto it = windows_.find(w);
  if (it == windows_.end() || it->second.isNull()) return nullptr;
  return dynamic_cast<NativeWindow*>(it->second.data());
}

WindowId QtDesktop::CreateWindow(const WindowSpec& spec) {
  QWidget* parent = spec.style == WindowStyle::Child ? Find(spec.parent) : nullptr;
  const WindowId id = nextId_++;
  windows_[id] = new NativeWindow(*this, id, spec, parent);
  return id;
}

void QtDesktop::DestroyWindow(WindowId w) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return;
  QPointer<QWidget> widget = it->second;
  windows_.erase(it);
  if (widget.isNull()) return;  // went with its parent
  if (auto* native = dynamic_cast<NativeWindow*>(widget.data())) native->Detach();
  widget->hide();
  // It may be the window whose event is being handled right now.
  retired_.push_back(widget);
}

void QtDesktop::ReleaseDestroyed() {
  std::vector<QPointer<QWidget>> retired;
  retired.swap(retired_);
  for (auto& w : retired)
    delete w.data();
}

void QtDesktop::SetGeometry(WindowId w, const Rect& r) {
  NativeWindow* win = Find(w);
  if (win == nullptr) return;
  win->SetPixelGeometry(win->Style() == WindowStyle::Child ? r : OnScreen(r));
}

const std::optional<PrimaryMonitor>& QtDesktop::Primary() {
  if (!primaryRead_) {
    primary_ = ReadPrimaryMonitor(display_);
    primaryRead_ = true;
    if (Tracing() && primary_) {
      const auto text = [](const Rect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
      };
      Trace("screen", text(primary_->place) + " usable " + text(primary_->usable));
    }
  }
  return primary_;
}

Rect QtDesktop::OnScreen(const Rect& r) {
  // The last step before X: whatever scales the game's pixels goes before it.
  const auto& primary = Primary();
  if (!primary) return r;
  const int dx = primary->place.left, dy = primary->place.top;
  return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

bool QtDesktop::SetRegion(WindowId w, const std::optional<Region>& region) {
  NativeWindow* win = Find(w);
  if (win == nullptr) return false;
  win->SetRegion(region);
  return true;
}

void QtDesktop::Show(WindowId w) {
  NativeWindow* win = Find(w);
  if (win == nullptr) return;
  const bool wasVisible = win->isVisible();
  if (DialogOwner() != nullptr && win->Style() == WindowStyle::FixedDialog) {
    OwnerUp();
    win->windowHandle()->setTransientParent(DialogOwner()->windowHandle());
  }
  win->show();
  if (win->Style() == WindowStyle::Child) return;
  win->raise();
  if (keyboard_ != nullptr && win->Style() == WindowStyle::Borderless) {
    // Under XWayland the managed window takes the keyboard for the unmanaged ones; when a form
    // appears, not each time one is shown again (a mole a pass), and never from another
    // program the player gave it to (the forms of a round's end appear then).
    if (!wasVisible && !KeyboardElsewhere()) WantKeys();
    return;
  }
  win->AskForKeyboard();  // the focus comes along, so keys go nowhere else
}

void QtDesktop::Hide(WindowId w) {
  if (NativeWindow* win = Find(w)) win->hide();
}

void QtDesktop::SetCaption(WindowId w, std::string_view caption) {
  NativeWindow* win = Find(w);
  if (win != nullptr && win->Style() == WindowStyle::FixedDialog) {
    win->setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  }
}

void QtDesktop::SetIcon(WindowId w, const Picture& icon) {
  if (NativeWindow* win = Find(w)) win->setWindowIcon(QIcon(QPixmap::fromImage(ToQImage(icon))));
}

Canvas& QtDesktop::Image(WindowId w) {
  if (NativeWindow* win = Find(w)) return win->Canvas();
  static ImageCanvas nowhere;  // drawing on a window that is gone draws on nothing
  nowhere = ImageCanvas();
  return nowhere;
}

void QtDesktop::Invalidate(WindowId w) {
  if (NativeWindow* win = Find(w)) win->update();
}

WindowId QtDesktop::CreateButton(WindowId parent, const Rect& r, std::string_view caption,
                                 bool isDefault, std::function<void()> onClick) {
  NativeWindow* owner = Find(parent);
  if (owner == nullptr) return 0;
  auto* button = new QPushButton(
      QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), owner);
  button->setFont(ControlFont());
  button->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
  button->setDefault(isDefault);
  if (isDefault) button->setFocus();
  QObject::connect(button, &QPushButton::clicked, [onClick = std::move(onClick)] {
    auto handler = onClick;  // the click may destroy the button that holds it
    if (handler) handler();
  });
  button->show();
  const WindowId id = nextId_++;
  windows_[id] = button;
  return id;
}

void QtDesktop::RunModal(WindowId dialog, const std::function<bool()>& stillOpen) {
  QPointer<QWidget> before = QApplication::activeWindow();
  if (NativeWindow* win = Find(dialog)) {
    if (before == win) before = nullptr;
    KeepReachable(*win);
    WaitOn(win);
  }
  while (stillOpen()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  WaitOn(nullptr);
  GiveKeysBack(before);
}

// Each turn of the event loop begins a new key poll: the game reads its keys between turns.
void QtDesktop::ProcessPendingEvents() {
  keys_.BeginPoll();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtDesktop::WaitForEvents(int maxMs) {
  // Whatever came on the key connection since the last read would not wake the wait: Xlib has
  // already queued it. The game looks at it first.
  const bool keysCame = keys_.Drain();
  keys_.BeginPoll();
  if (keysCame) return;
  // Each key press and release wakes the wait, so the bound is only a safety net here.
  const int bound = keys_.EventDriven() ? std::max(maxMs, kKeyWaitMs) : maxMs;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  timer.start(std::max(0, bound));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtDesktop::Sleep(int ms) {
  PosixSleep(ms);
}

void QtDesktop::SleepUntil(std::uint32_t tick) {
  PosixSleepUntil(tick);
}

std::uint32_t QtDesktop::Tick() {
  return PosixTick();
}

LocalTime QtDesktop::Now() {
  return PosixNow();
}

std::int16_t QtDesktop::AsyncKeyState(int virtualKey) {
  return keys_.ReadInPoll(virtualKey);
}

ScreenInfo QtDesktop::Screen() {
  ScreenInfo s;
  if (const auto& primary = Primary()) {
    s.widthPx = primary->place.right - primary->place.left;
    s.heightPx = primary->place.bottom - primary->place.top;
  }
  // Not scaled for the screen's density: one pixel is 15 twips, as on Windows at 96 dpi.
  return s;
}

std::optional<Rect> QtDesktop::UsableArea() {
  const auto& primary = Primary();
  if (!primary) return std::nullopt;
  // In the runtime's coordinates, the primary's top-left at (0, 0).
  const Rect& u = primary->usable;
  const int dx = primary->place.left, dy = primary->place.top;
  return Rect{u.left - dx, u.top - dy, u.right - dx, u.bottom - dy};
}

AppInfo QtDesktop::App() {
  // Read once, at start (the constructor asks first): a package upgrade replaces the program
  // file while the game runs, and the link then names "taskmole-x11 (deleted)".
  return RunningProgram();
}

std::optional<std::string> QtDesktop::Environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void QtDesktop::EndProcess() {
  Flush(display_);
  std::_Exit(0);
}

void QtDesktop::EndProcessFailed(std::string_view why) {
  std::fprintf(stderr, "taskmole: %.*s\n", static_cast<int>(why.size()), why.data());
  Flush(display_);
  std::_Exit(1);
}

}  // namespace desktop::x11
