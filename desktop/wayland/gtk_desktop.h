#pragma once
// The Wayland desktop: GTK 3 with the layer shell. The game's borderless windows are layer
// surfaces on the top layer placed by margins from the free strip's bottom-left; menus, the box
// and dialogs are the toolkit's own, and keys are what the game's surfaces hear.
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <vector>

#include "desktop/platform.h"
#include "desktop/wayland/gtk_free_area.h"
#include "desktop/wayland/gtk_key_state.h"
#include "desktop/wayland/gtk_own_changes.h"
#include "desktop/wayland/gtk_seat_watch.h"
#include "desktop/wayland/gtk_windows.h"

namespace desktop::wayland {

class GtkDesktop final : public Platform, public WindowHost {
 public:
  GtkDesktop();  // after gtk_init; ends the process with one line where it cannot work
  ~GtkDesktop() override;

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
  int Scale() const override { return scale_; }
  Rect FreeArea() const override { return free_; }
  void Pressed(NativeWindow& window) override;
  void KeyEvent(NativeWindow& window, const GdkEventKey& event) override;
  void Focus(NativeWindow& window, bool in) override { FocusChanged(window.Top(), in); }

  // The scale the pictures are drawn at: the output's, in whole device pixels.
  int OutputScale() const { return area_->Scale(); }

 private:
  NativeWindow* Find(WindowId w) const;
  // A change of a shown borderless window's surface, answered by the compositor later.
  void OwnChange(NativeWindow& window);
  // Asks the compositor for the keyboard on this surface: exclusive for a moment, then on
  // demand again once it has come, so that a click elsewhere still moves it away.
  void TakeKeys(NativeWindow& window);
  // Only one surface of the game at a time may take the keyboard, the holder; every other
  // takes none, since a compositor may hand the keyboard to any surface that may take it
  // whenever it arranges the layers (sway 1.7 does, on each move of a mole). `ask`: exclusive
  // until it has come.
  void Hold(GtkWindow* window, bool ask);
  // The holder's mode once the keyboard has come: on demand, so that a click elsewhere moves
  // it; on a version-3 layer shell, which has no such mode, exclusive while the game needs it.
  int HeldMode() const;
  void FocusChanged(GtkWindow* window, bool in);
  // After the keyboard left the game: the player moved it, unless the seat lost its keyboard.
  void CheckWhereKeysWent();
  // A keyboard came to the seat or went from it (a virtual one, a keyboard plugged in).
  void KeyboardDevice(bool added);
  // Where the keyboard goes once a menu, box or dialog is gone: a window of the game shown.
  void GiveKeysBack();
  NativeWindow* ShownGameWindow() const;
  void ReadArea();
  void AreaChanged();
  // While a dialog or box is open: the window that a click on the game brings back.
  void WaitOn(NativeWindow* modal, GtkWindow* box);

  std::unique_ptr<wayland::FreeArea> area_;
  bool onDemand_ = true;  // the layer shell gives the keyboard on demand (version 4 or later)
  int scale_ = 1;
  Rect free_{};
  Rect output_{};
  KeyState keys_;
  std::map<WindowId, std::unique_ptr<NativeWindow>> windows_;
  std::vector<std::unique_ptr<NativeWindow>> retired_;
  std::map<WindowId, GtkWidget*> buttons_;
  WindowId nextId_ = 1;
  GtkWindow* focused_ = nullptr;  // the surface of the game that has the keyboard
  GtkWindow* holder_ = nullptr;   // the one that may take it
  bool asking_ = false;           // the holder asked for it and it has not come yet
  guint awayCheck_ = 0;
  // The last "moved away" may have been the seat losing its keyboard, told only afterwards.
  GtkWindow* lastOut_ = nullptr;  // the surface the keyboard left last
  bool bounced_ = false;          // it left and came straight back (sway 1.7's click on a view)
  bool keymapSinceOut_ = false;   // a keyboard map came since the last check: no click
  OwnChanges own_;                // changes of the game's surfaces the compositor has not answered
  bool outInOwnChange_ = false;   // the keyboard left while one was unanswered
  std::unique_ptr<SeatWatch> seatWatch_;
  bool awayByPlayer_ = false;   // the player moved the keyboard to another program
  GtkWindow* modal_ = nullptr;  // the dialog or box open, if any
  bool inMenu_ = false;
  GtkWidget* menu_ = nullptr;  // the menu open, if any
};

}  // namespace desktop::wayland
