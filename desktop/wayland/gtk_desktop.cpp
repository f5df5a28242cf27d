#include "desktop/wayland/gtk_desktop.h"

#include <gtk-layer-shell.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <utility>

#include "desktop/posix_clock.h"
#include "desktop/program_file.h"
#include "desktop/trace.h"
#include "desktop/wayland/keyboard_loss.h"
#include "desktop/window_rules.h"

namespace desktop::wayland {

namespace {

constexpr int kAreaWaitMs = 5000;

std::string Text(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

}  // namespace

GtkDesktop::GtkDesktop() {
  if (!gtk_layer_is_supported()) {
    EndProcessFailed("the Wayland compositor offers no layer shell (zwlr_layer_shell_v1)");
  }
  onDemand_ = gtk_layer_get_protocol_version() >= 4;
  area_ = std::make_unique<wayland::FreeArea>([this] { AreaChanged(); });
  if (!area_->WaitUntilKnown(kAreaWaitMs)) {
    EndProcessFailed("the Wayland compositor gave the game no room on any output");
  }
  scale_ = area_->Scale();
  ReadArea();
  App();
  // A layer surface whose output goes is closed, or left on nothing: the game's surfaces go to
  // the output the compositor gives now, and measure it afresh.
  g_signal_connect(gdk_display_get_default(), "monitor-removed",
                   G_CALLBACK(+[](GdkDisplay*, GdkMonitor*, gpointer self) {
                     auto* desk = static_cast<GtkDesktop*>(self);
                     desk->area_->Remap();
                     for (auto& [id, win] : desk->windows_) {
                       if (win->Style() == WindowStyle::Borderless) ShowAgain(win->Widget());
                     }
                   }),
                   this);
  seatWatch_ = std::make_unique<SeatWatch>([this](bool added) { KeyboardDevice(added); });
  g_signal_connect(gdk_keymap_get_for_display(gdk_display_get_default()), "keys-changed",
                   G_CALLBACK(+[](GdkKeymap*, gpointer self) {
                     auto* desk = static_cast<GtkDesktop*>(self);
                     desk->keys_.MappingChanged();
                     desk->keymapSinceOut_ = true;
                   }),
                   this);
}

GtkDesktop::~GtkDesktop() {
  if (awayCheck_ != 0) g_source_remove(awayCheck_);
}

void GtkDesktop::ReadArea() {
  free_ = Rect{0, 0, area_->FreeWidth() * scale_, area_->FreeHeight() * scale_};
  output_ = Rect{0, 0, area_->OutputWidth() * scale_, area_->OutputHeight() * scale_};
  if (Tracing()) Trace("screen", Text(output_) + " usable " + Text(free_));
}

void GtkDesktop::AreaChanged() {
  // The pictures keep the scale the game began at; the places follow the new strip.
  ReadArea();
  for (auto& [id, win] : windows_) {
    if (win->Style() == WindowStyle::Borderless) win->Place();
  }
  UsableAreaChanged();
}

NativeWindow* GtkDesktop::Find(WindowId w) const {
  auto it = windows_.find(w);
  return it != windows_.end() ? it->second.get() : nullptr;
}

int GtkDesktop::HeldMode() const {
  return onDemand_ ? GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND
                   : GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE;
}

void GtkDesktop::Hold(GtkWindow* window, bool ask) {
  // A new mode is a change of the surface like any other: the compositor hands the keyboard
  // about as it takes it.
  if (holder_ != nullptr && holder_ != window) {
    gtk_layer_set_keyboard_mode(holder_, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
    own_.AtNextPaint(GTK_WIDGET(holder_));
  }
  holder_ = window;
  asking_ = ask && window != nullptr;
  if (window == nullptr) return;
  gtk_layer_set_keyboard_mode(
      window, static_cast<GtkLayerShellKeyboardMode>(
                  ask ? static_cast<int>(GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE) : HeldMode()));
  own_.AtNextPaint(GTK_WIDGET(window));
}

WindowId GtkDesktop::CreateWindow(const WindowSpec& spec) {
  NativeWindow* parent = spec.style == WindowStyle::Child ? Find(spec.parent) : nullptr;
  const WindowId id = nextId_++;
  auto win = std::make_unique<NativeWindow>(*this, id, spec, parent);
  windows_[id] = std::move(win);
  return id;
}

void GtkDesktop::DestroyWindow(WindowId w) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return;
  NativeWindow* win = it->second.get();
  win->Detach();
  win->Hide();
  if (win->Style() == WindowStyle::Borderless) own_.CommittedNow(win->Widget());
  if (win->Style() != WindowStyle::Child) {
    if (focused_ == win->Top()) focused_ = nullptr;
    if (holder_ == win->Top()) holder_ = nullptr;
  }
  // It may be the window whose event is being handled right now.
  retired_.push_back(std::move(it->second));
  windows_.erase(it);
}

void GtkDesktop::ReleaseDestroyed() {
  retired_.clear();
}

void GtkDesktop::OwnChange(NativeWindow& window) {
  // The compositor rearranges the layers as the change reaches it, and may take the keyboard
  // off the game's surface and give it back meanwhile.
  if (window.Style() == WindowStyle::Borderless && gtk_widget_get_visible(window.Widget()))
    own_.AtNextPaint(window.Widget());
}

void GtkDesktop::SetGeometry(WindowId w, const Rect& r) {
  NativeWindow* win = Find(w);
  if (win == nullptr) return;
  win->SetPixelGeometry(r);
  OwnChange(*win);
}

bool GtkDesktop::SetRegion(WindowId w, const std::optional<Region>& region) {
  NativeWindow* win = Find(w);
  if (win == nullptr) return false;
  win->SetRegion(region);
  OwnChange(*win);
  return true;
}

NativeWindow* GtkDesktop::ShownGameWindow() const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    NativeWindow* win = it->second.get();
    if (win->Style() == WindowStyle::Borderless && win->Visible() &&
        gtk_widget_get_visible(win->Widget()))
      return win;
  }
  return nullptr;
}

void GtkDesktop::TakeKeys(NativeWindow& window) {
  if (Tracing()) Trace("focus", "asked");
  // Where the game has it already, it stays on that surface.
  if (focused_ != nullptr && focused_ == holder_ && window.Style() == WindowStyle::Borderless &&
      gtk_widget_get_visible(GTK_WIDGET(focused_)))
    return;
  Hold(window.Top(), true);
}

void GtkDesktop::Show(WindowId w) {
  NativeWindow* win = Find(w);
  if (win == nullptr) return;
  const bool wasVisible = win->Visible();
  win->Show();
  if (win->Style() == WindowStyle::Child) return;
  OwnChange(*win);
  // A form that appears takes the keyboard, unless the player gave it to another program (the
  // forms of a round's end appear then); one shown again (a mole a pass) leaves it be.
  if (!wasVisible && !awayByPlayer_ && modal_ == nullptr && !inMenu_) TakeKeys(*win);
}

void GtkDesktop::Hide(WindowId w) {
  NativeWindow* win = Find(w);
  if (win == nullptr) return;
  win->Hide();
  if (win->Style() == WindowStyle::Borderless) own_.CommittedNow(win->Widget());
  if (win->Style() == WindowStyle::Child || holder_ != win->Top()) return;
  Hold(nullptr, false);
  if (focused_ == win->Top()) focused_ = nullptr;
  // The keyboard stays with the game: another of its windows takes it.
  if (!awayByPlayer_ && modal_ == nullptr && !inMenu_) {
    if (NativeWindow* next = ShownGameWindow()) TakeKeys(*next);
  }
}

void GtkDesktop::SetCaption(WindowId w, std::string_view caption) {
  if (NativeWindow* win = Find(w)) win->SetCaption(caption);
}

void GtkDesktop::SetIcon(WindowId, const Picture&) {
  // A layer surface shows no icon; the program's icon is the desktop file's.
}

Canvas& GtkDesktop::Image(WindowId w) {
  if (NativeWindow* win = Find(w)) return win->Canvas();
  static ImageCanvas nowhere;  // drawing on a window that is gone draws on nothing
  nowhere = ImageCanvas();
  return nowhere;
}

void GtkDesktop::Invalidate(WindowId w) {
  if (NativeWindow* win = Find(w)) win->Invalidate();
}

WindowId GtkDesktop::CreateButton(WindowId parent, const Rect& r, std::string_view caption,
                                  bool isDefault, std::function<void()> onClick) {
  NativeWindow* owner = Find(parent);
  if (owner == nullptr) return 0;
  GtkWidget* button = gtk_button_new_with_label(std::string(caption).c_str());
  gtk_widget_set_size_request(button, (r.right - r.left) / scale_, (r.bottom - r.top) / scale_);
  gtk_fixed_put(GTK_FIXED(owner->Container()), button, r.left / scale_, r.top / scale_);
  auto* handler = new std::function<void()>(std::move(onClick));
  g_signal_connect_data(
      button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
        // The click may destroy the button that holds the handler.
        auto copy = *static_cast<std::function<void()>*>(data);
        if (copy) copy();
      }),
      handler, +[](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
      GConnectFlags{});
  if (isDefault) {
    gtk_widget_set_can_default(button, TRUE);
    gtk_window_set_default(owner->Top(), button);
    gtk_widget_grab_focus(button);
  }
  gtk_widget_show(button);
  const WindowId id = nextId_++;
  buttons_[id] = button;
  return id;
}

void GtkDesktop::WaitOn(NativeWindow* modal, GtkWindow* box) {
  modal_ = modal != nullptr ? modal->Top() : box;
}

void GtkDesktop::RunModal(WindowId dialog, const std::function<bool()>& stillOpen) {
  NativeWindow* win = Find(dialog);
  if (win != nullptr) {
    WaitOn(win, nullptr);
    if (!awayByPlayer_) TakeKeys(*win);
  }
  while (stillOpen())
    g_main_context_iteration(nullptr, TRUE);
  WaitOn(nullptr, nullptr);
  GiveKeysBack();
}

void GtkDesktop::GiveKeysBack() {
  // The keys read next see what came in while the menu, box or dialog was open.
  if (awayByPlayer_) return;
  if (NativeWindow* to = ShownGameWindow()) TakeKeys(*to);
}

void GtkDesktop::Pressed(NativeWindow& window) {
  // A click on the game brings the keyboard back from wherever the player had it; while a
  // dialog or box is open, to that.
  if (modal_ != nullptr && window.Top() != modal_) {
    if (Tracing()) Trace("focus", "pressed the game");
    awayByPlayer_ = false;
    Hold(modal_, true);
    return;
  }
  if (focused_ == nullptr) {
    awayByPlayer_ = false;
    TakeKeys(window);
  }
}

void GtkDesktop::KeyEvent(NativeWindow& window, const GdkEventKey& event) {
  // Keys that a dialog's own handling takes are the dialog's.
  keymapSinceOut_ = false;  // the keyboard map a key came after is no news
  // Esc closes the menu even where the keyboard that typed it came after the menu opened, and
  // its keys reach the surface rather than the menu's grab.
  if (menu_ != nullptr && event.type == GDK_KEY_PRESS && event.keyval == GDK_KEY_Escape) {
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu_));
    return;
  }
  if (window.Style() != WindowStyle::Borderless) return;
  if (event.type == GDK_KEY_PRESS) {
    keys_.Press(event.hardware_keycode, event.keyval);
  } else {
    keys_.Release(event.hardware_keycode);
  }
}

void GtkDesktop::FocusChanged(GtkWindow* window, bool in) {
  if (Tracing()) {
    const char* title = gtk_window_get_title(window);
    Trace("focus", (in ? "in " : "out ") + std::string(title != nullptr ? title : ""));
  }
  if (in) {
    if (awayCheck_ != 0 && lastOut_ == window) bounced_ = true;
    focused_ = window;
    keys_.MappingChanged();
    // It has come: back to the mode in which a click elsewhere moves it on.
    if (asking_ && holder_ == window) Hold(window, false);
    if (bounced_) return;
    // Given back after the game had let it go: phoc gives the keyboard to the topmost layer
    // surface that takes keys at every change of a layer surface, its leave and enter at times
    // apart, later than the check. The game holds it again rather than pass it on at the next.
    if (awayByPlayer_ && holder_ == window) {
      if (Tracing()) Trace("focus", "given back");
      gtk_layer_set_keyboard_mode(holder_, static_cast<GtkLayerShellKeyboardMode>(HeldMode()));
      own_.AtNextPaint(GTK_WIDGET(holder_));
    }
    awayByPlayer_ = false;
    return;
  }
  keys_.KeyboardLeft();
  if (focused_ != window) return;
  focused_ = nullptr;
  lastOut_ = window;
  if (own_.Pending()) outInOwnChange_ = true;
  // Once the events that came with it are in: the keyboard may have gone to another of the
  // game's surfaces, or with the seat's keyboard.
  if (awayCheck_ == 0) {
    awayCheck_ = g_idle_add(
        +[](gpointer self) {
          auto* desk = static_cast<GtkDesktop*>(self);
          desk->awayCheck_ = 0;
          desk->CheckWhereKeysWent();
          return G_SOURCE_REMOVE;
        },
        this);
  }
}

void GtkDesktop::CheckWhereKeysWent() {
  KeyboardLoss loss;
  loss.bounced = std::exchange(bounced_, false);
  loss.duringOwnChange = std::exchange(outInOwnChange_, false);
  loss.keymapCame = std::exchange(keymapSinceOut_, false);
  loss.backAgain = focused_ != nullptr;
  if (inMenu_ || asking_ || holder_ == nullptr) return;
  if (!seatWatch_->HasKeyboard() || !gtk_widget_get_visible(GTK_WIDGET(holder_))) return;
  switch (WhoTookTheKeyboard(loss)) {
    case KeyboardLossBy::Nobody:
      return;
    case KeyboardLossBy::Compositor:
      if (Tracing()) Trace("focus", "rearranged");
      Hold(holder_, true);
      return;
    case KeyboardLossBy::Player:
      break;
  }
  // The player moved it: the game lets it be until a click on one of its windows.
  awayByPlayer_ = true;
  gtk_layer_set_keyboard_mode(holder_, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
  if (Tracing()) Trace("focus", "left");
}

void GtkDesktop::KeyboardDevice(bool added) {
  if (Tracing()) Trace("focus", added ? "keyboard came" : "keyboard gone");
  // A new keyboard enters the surface the compositor has focused: the game's, if it had it.
  if (added && !awayByPlayer_ && focused_ == nullptr && holder_ != nullptr && !asking_)
    Hold(holder_, true);
}

void GtkDesktop::ProcessPendingEvents() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

void GtkDesktop::WaitForEvents(int maxMs) {
  const guint timer = g_timeout_add(
      static_cast<guint>(std::max(0, maxMs)), +[](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
  GSource* source = g_main_context_find_source_by_id(nullptr, timer);
  g_source_ref(source);
  g_main_context_iteration(nullptr, TRUE);
  if (!g_source_is_destroyed(source)) g_source_destroy(source);
  g_source_unref(source);
}

void GtkDesktop::Sleep(int ms) {
  PosixSleep(ms);
}

void GtkDesktop::SleepUntil(std::uint32_t tick) {
  PosixSleepUntil(tick);
}

std::uint32_t GtkDesktop::Tick() {
  return PosixTick();
}

LocalTime GtkDesktop::Now() {
  return PosixNow();
}

std::int16_t GtkDesktop::AsyncKeyState(int virtualKey) {
  return keys_.Read(virtualKey);
}

ScreenInfo GtkDesktop::Screen() {
  ScreenInfo s;
  s.widthPx = output_.right;
  s.heightPx = output_.bottom;
  return s;
}

std::optional<Rect> GtkDesktop::UsableArea() {
  // The free strip as the compositor keeps it, its top-left at (0, 0): a Wayland client cannot
  // learn where on the output it lies, and places every window from its bottom-left.
  return free_;
}

AppInfo GtkDesktop::App() {
  return RunningProgram();
}

std::optional<std::string> GtkDesktop::Environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void GtkDesktop::EndProcess() {
  gdk_display_flush(gdk_display_get_default());
  std::_Exit(0);
}

void GtkDesktop::EndProcessFailed(std::string_view why) {
  std::fprintf(stderr, "taskmole: %.*s\n", static_cast<int>(why.size()), why.data());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace desktop::wayland
