#pragma once
// The in-memory desktop the tests play the game on: a virtual clock, scripted keys, clicks,
// menus, boxes and dialogs, and a record of every window (geometry, region, visibility, pixels).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/platform.h"
#include "desktop/raster_canvas.h"

namespace desktop::fake {

// What End turns into on this desktop; the test catches it.
struct ProgramEnded {
  std::uint32_t atMs = 0;
  int status = 0;   // 1 after a failure
  std::string why;  // the failure's line
};
// The script ran past its time limit, or the program spun without letting time pass.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct TextRun {
  int x = 0, y = 0;
  Font font;
  Argb color = 0;
  std::string text;
};

// A surface in memory: pixels, a clip, and the texts drawn on it (text draws no pixels here).
class FakeCanvas final : public RasterCanvas {
 public:
  void Resize(int width, int height);  // keeps what is drawn; the new part takes the clear colour
  int Width() const { return width_; }
  int Height() const { return height_; }
  Argb At(int x, int y) const;
  FakeCanvas() { clearColor_ = 0; }
  const std::vector<TextRun>& Texts() const { return texts_; }

  // Text width: 5 pixels a character below U+0080, 10 pixels any other; height 12 (for a
  // face of 8 to 10 points; twice as much at about twice the size).
  static int MeasureText(std::string_view utf8);

  void Clear(Argb color) override;
  void Text(int x, int y, const Font& font, Argb color, std::string_view utf8) override;
  int TextWidth(const Font& font, std::string_view utf8) override;
  int TextHeight(const Font& font) override;

  void CopyFrom(const FakeCanvas& other);

 private:
  PixelBuffer Pixels() override;
  int width_ = 0, height_ = 0;
  std::vector<Argb> pixels_;
  std::vector<TextRun> texts_;
};

struct FakeWindow {
  WindowId id = 0;
  WindowSpec spec;
  Rect rect;  // screen pixels, or parent pixels for a child
  std::optional<Region> region;
  bool visible = false;
  bool destroyed = false;
  std::uint64_t zOrder = 0;  // raised by Show; the highest visible window is on top
  std::string caption;
  bool hasIcon = false;
  FakeCanvas image;
  // Buttons.
  bool isButton = false;
  bool isDefault = false;
  std::function<void()> onClick;
};

// One change of a window as it happened, in virtual time.
struct WindowEvent {
  std::uint32_t ms = 0;
  std::string name;  // the form name of the window
  enum Kind { Created, Moved, Shaped, Shown, Hidden, Destroyed } kind = Created;
  Rect rect;
};

struct MenuRecord {
  std::uint32_t ms = 0;
  std::string owner;
  std::vector<std::string> captions;         // the top items
  std::vector<std::string> submenuCaptions;  // after the submenu's refresh, if it was opened
  int chosen = 0;
};

struct BoxRecord {
  std::uint32_t ms = 0;
  std::string text;
  std::string title;
};

struct DialogRecord {
  std::uint32_t ms = 0;
  std::string name;
  std::string caption;
  Rect rect;
};

// How the next pop-up menu is handled.
struct MenuScript {
  bool openSubmenu = false;  // open the first submenu first (its refresh runs)
  int choose = 0;            // the id of the top item to choose; 0 dismisses the menu
  int openMs = 200;          // how long the menu stays open
};

// How the next modal dialog is closed.
struct DialogScript {
  // PressOk presses the dialog's default button.
  enum Action { PressOk, CloseBox, PressEnter, PressEsc } action = PressOk;
  int afterMs = 300;
};

class FakeDesktop final : public Platform {
 public:
  FakeDesktop();
  ~FakeDesktop() override;

  // --- set-up ---
  void SetScreen(int widthPx, int heightPx, float twipsPerPixel);
  // What panels leave free (default nullopt: the system will not say, nothing is cut, the
  // screen's bottom is the bottom line).
  void SetUsableArea(std::optional<Rect> area) { usableArea_ = area; }
  void SetAppFolder(std::string folder) { app_.folder = std::move(folder); }
  // The environment the program sees (none at first); nullopt unsets the variable.
  void SetEnvironment(const std::string& name, std::optional<std::string> value) {
    if (value) {
      env_[name] = std::move(*value);
    } else {
      env_.erase(name);
    }
  }
  void SetStartTick(std::uint32_t tick);  // to test the wrap of the tick count
  void SetClock(LocalTime t) { clockBase_ = t; }
  void SetTimeLimit(std::uint32_t ms) { limitMs_ = ms; }
  // Each move of a window takes this long, as on a slow system (default 0).
  void SetMoveCostMs(int ms) { moveCostMs_ = ms; }
  // The next `count` region hand-overs succeed, every one after fails (0: the next fails).
  void FailRegionsAfter(int count) { regionFailAfter_ = count; }

  // --- script (virtual milliseconds since the start of the run) ---
  void KeyDown(int vk, std::uint32_t atMs);
  void KeyUp(int vk, std::uint32_t atMs);
  void Tap(int vk, std::uint32_t atMs, std::uint32_t holdMs = 40) {
    KeyDown(vk, atMs);
    KeyUp(vk, atMs + holdMs);
  }
  // A mouse press at a screen point: it goes to the topmost visible window whose outline holds
  // the point (a cut-away part lets it through).
  void Click(int button, int x, int y, std::uint32_t atMs);
  // A right click on a named form, at the first pixel of its outline that no other window covers
  // (its rectangles in band order, each row by row); none where it is wholly covered.
  void RightClickOn(const std::string& formName, std::uint32_t atMs);
  void ScriptMenu(MenuScript s) { menuScripts_.push_back(std::move(s)); }
  void ScriptDialog(DialogScript s) { dialogScripts_.push_back(s); }
  // Message boxes close this long after they open (default 0); or at the next press of vk.
  void CloseBoxesAfter(int ms) { boxCloseMs_ = ms; }
  void CloseBoxesOnKey(int vk) { boxCloseKey_ = vk; }
  // Runs fn once the clock reaches atMs (inside whatever call lets that time pass).
  void At(std::uint32_t atMs, std::function<void()> fn);

  // --- what happened ---
  std::uint32_t Ms() const { return now_; }               // virtual ms since the start
  const FakeWindow* Find(const std::string& name) const;  // the live window of a form
  const FakeWindow* Window(WindowId id) const;
  std::vector<const FakeWindow*> Children(WindowId parent) const;
  std::vector<const FakeWindow*> LiveWindows() const;
  // What a window shows: its image with the overlay painted over it; nullopt outside its
  // outline. Texts of the overlay and of the image in the second member.
  struct Shown {
    int width = 0, height = 0;
    std::vector<std::optional<Argb>> pixels;
    std::vector<TextRun> texts;
    std::optional<Argb> At(int x, int y) const {
      return pixels[static_cast<std::size_t>(y * width + x)];
    }
  };
  Shown Seen(const std::string& name) const;
  Shown SeenWindow(WindowId id) const;
  // The whole screen as the player would see it (text is not drawn here), windows stacked in
  // the order they were last shown, children over their parents.
  Picture Screenshot(Argb desktopColor) const;
  const std::vector<WindowEvent>& Events() const { return events_; }
  // Drops the log and the windows already destroyed, so that a long run stays small and fast.
  void ForgetHistory();
  const std::vector<MenuRecord>& Menus() const { return menus_; }
  const std::vector<BoxRecord>& Boxes() const { return boxes_; }
  const std::vector<DialogRecord>& Dialogs() const { return dialogs_; }
  std::size_t DialogScriptsLeft() const { return dialogScripts_.size(); }
  int KeyReads() const { return keyReads_; }
  // Runs `then` just before the read that makes `reads` reads of the key state in all: keys
  // scripted there arrive in the middle of a poll, as a real keyboard's may.
  void BeforeKeyRead(int reads, std::function<void()> then) {
    keyReadHookAt_ = reads;
    keyReadHook_ = std::move(then);
  }

  // --- Platform ---
  WindowId CreateWindow(const WindowSpec& spec) override;
  void DestroyWindow(WindowId w) override;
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
  // The system's ANSI code page, as conversions from and to UTF-8 (none at first: UTF-8).
  using Conversion = std::function<std::string(std::string_view)>;
  void SetCodePage(Conversion toAnsi, Conversion fromAnsi) {
    toAnsi_ = std::move(toAnsi);
    fromAnsi_ = std::move(fromAnsi);
  }
  std::uint32_t Tick() override;
  LocalTime Now() override;
  std::int16_t AsyncKeyState(int virtualKey) override;
  ScreenInfo Screen() override { return screen_; }
  std::optional<Rect> UsableArea() override { return usableArea_; }
  AppInfo App() override { return app_; }
  std::optional<std::string> Environment(std::string_view name) override {
    const auto it = env_.find(std::string(name));
    return it == env_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::string ToAnsi(std::string_view utf8) override {
    return toAnsi_ ? toAnsi_(utf8) : std::string(utf8);
  }
  std::string FromAnsi(std::string_view ansi) override {
    return fromAnsi_ ? fromAnsi_(ansi) : std::string(ansi);
  }
  [[noreturn]] void EndProcess() override;
  [[noreturn]] void EndProcessFailed(std::string_view why) override;

 private:
  struct KeyEvent {
    std::uint32_t ms;
    bool down;
  };
  struct KeyState {
    std::vector<KeyEvent> script;  // sorted by time
    std::size_t next = 0;
    bool down = false;
    bool pressedSinceRead = false;
  };
  struct MouseEvent {
    std::uint32_t ms;
    int button, x, y;
    std::string target;  // a form name: aim at its outline when the press is delivered
  };
  struct Timer {
    std::uint32_t ms;
    std::function<void()> fn;
  };

  FakeWindow& Get(WindowId w);
  void AdvanceTo(std::uint32_t ms);
  void ApplyKeys();
  std::optional<std::uint32_t> NextEventTime() const;  // the next key press or click
  void NoteSpin();
  void Log(const FakeWindow& w, WindowEvent::Kind kind);
  Rect ScreenRect(const FakeWindow& w) const;
  const FakeWindow* HitTest(int x, int y) const;

  ScreenInfo screen_;
  std::optional<Rect> usableArea_;
  AppInfo app_;
  Conversion toAnsi_, fromAnsi_;
  std::map<std::string, std::string> env_;
  LocalTime clockBase_{2024, 5, 6, 7, 8, 9};
  std::uint32_t startTick_ = 1000;
  std::uint32_t now_ = 0;
  std::uint32_t limitMs_ = 30 * 60 * 1000;
  int regionFailAfter_ = -1;
  int spins_ = 0;
  std::uint64_t keyChanges_ = 0;  // key events applied so far, to wake a wait
  int keyReads_ = 0;
  int keyReadHookAt_ = 0;
  std::function<void()> keyReadHook_;
  std::uint64_t zCounter_ = 0;
  WindowId nextId_ = 1;
  std::map<WindowId, std::unique_ptr<FakeWindow>> windows_;
  std::map<int, KeyState> keys_;
  std::vector<MouseEvent> mouse_;  // sorted by time, delivered from the front
  std::vector<Timer> timers_;
  std::vector<MenuScript> menuScripts_;
  std::vector<DialogScript> dialogScripts_;
  int boxCloseMs_ = 0;
  int boxCloseKey_ = 0;
  int moveCostMs_ = 0;
  std::vector<WindowEvent> events_;
  std::vector<MenuRecord> menus_;
  std::vector<BoxRecord> boxes_;
  std::vector<DialogRecord> dialogs_;
};

}  // namespace desktop::fake
