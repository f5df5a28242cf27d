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
  void Focus(NativeWindow& window, bool in) override;

  // The scale the pictures are drawn at: the output's, in whole device pixels.
  int OutputScale() const { return area_->Scale(); }

 private:
  NativeWindow* Find(WindowId w) const;
  // Asks the compositor for the keyboard on this surface: exclusive for a moment, then on
  // demand again once it has come, so that a click elsewhere still moves it away.
  void TakeKeys(NativeWindow& window);
  // The mode a surface of the game keeps while it is not taking the keyboard.
  int RestingMode() const;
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
  NativeWindow* focused_ = nullptr;  // the surface of the game that has the keyboard
  NativeWindow* taking_ = nullptr;   // the surface asking for it
  bool awayByPlayer_ = false;        // the player moved the keyboard to another program
  GtkWindow* modal_ = nullptr;       // the dialog or box open, if any
  bool inMenu_ = false;
};

}  // namespace desktop::wayland
