#pragma once
// The end-to-end tests' view of the X server: windows by title, their places and shapes, the
// pixels on the screen, the focus, and keys and clicks as a player types them: through XTEST, or
// through the compositor under a Wayland session (tests/e2e/wayland_screen.h).
#include <QImage>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/region.h"

using Display = struct _XDisplay;

namespace e2e {

using XWindow = unsigned long;
using desktop::Rect;

struct XFreeDeleter {
  void operator()(void* p) const;
};

// The keycode of a keysym as a client that starts now sees it (Xlib's copy is fresh then); 0
// without a display.
int KeycodeNow(unsigned long keysym);

class XClient {
 public:
  XClient();  // the display in DISPLAY; throws when there is none
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  XWindow Root() const;
  Rect ScreenRect() const;
  // The usable area the window manager announces (_NET_WORKAREA), else the whole screen.
  Rect WorkArea() const;

  // Viewable windows with this title (_NET_WM_NAME, else WM_NAME), anywhere in the tree.
  std::vector<XWindow> FindViewable(std::string_view title) const;
  std::optional<XWindow> FindOne(std::string_view title) const;
  std::vector<XWindow> Children(XWindow w) const;
  std::string Title(XWindow w) const;
  // The child of the root that holds the window: a window manager's frame, or the window itself.
  XWindow TopLevel(XWindow w) const;
  // The title of a window, or of the window in it when it is a window manager's frame.
  std::string ClientTitle(XWindow w) const;
  bool Viewable(XWindow w) const;
  bool OverrideRedirect(XWindow w) const;
  Rect Geometry(XWindow w) const;  // in root coordinates
  // The bounding (or input) shape in window coordinates; a window without one gives its rect.
  std::vector<Rect> Shape(XWindow w, bool input = false) const;
  XWindow Focus() const;
  // Puts the X focus on the window, as a program does that takes it for itself.
  void GiveFocus(XWindow w) const;
  std::vector<XWindow> ClientList() const;  // the window manager's managed windows
  std::string WindowManager() const;        // its name; empty, bare
  std::vector<std::string> AtomList(XWindow w, const char* property) const;
  XWindow TransientFor(XWindow w) const;  // WM_TRANSIENT_FOR: the window it belongs to, or 0
  std::vector<long> Cardinals(XWindow w, const char* property) const;
  // Whether the window says it belongs to the process (_NET_WM_PID), as Qt's windows all do
  // and a desktop's shadows and helper windows (KWin's) do not.
  bool OfProcess(XWindow w, long pid) const;
  // WM_NORMAL_HINTS: the smallest and largest size the window allows, when it says so.
  std::optional<std::pair<Rect, Rect>> SizeLimits(XWindow w) const;

  // The resource text on the root (RESOURCE_MANAGER, as xrdb sets it), nullopt for none; and
  // set anew, or removed.
  std::optional<std::string> Resources() const;
  void SetResources(const std::optional<std::string>& text) const;

  QImage Grab(const Rect& area) const;  // what the screen shows there, RGB32
  void Save(const QImage& image, const std::string& path) const;

  bool KeyIsDown(unsigned long keysym) const;  // in the server's key map
  // Whether an enabled keyboard whose name begins so feeds the server (XInput2's device list).
  bool HasKeyboard(std::string_view namePrefix) const;
  void KeyDown(unsigned long keysym) const;
  void KeyUp(unsigned long keysym) const;
  void Tap(unsigned long keysym, int holdMs = 30) const;
  // Alt held, Tab tapped, Alt let go: what a player does to switch windows.
  void AltTab() const;
  // Whether a client (a window manager cycling through its windows) holds the keyboard grabbed.
  bool KeyboardGrabbed() const;
  void MoveTo(int x, int y) const;
  void Click(int button, int x, int y) const;
  // What a close box does: WM_DELETE_WINDOW to the window.
  void RequestClose(XWindow w) const;
  // What a pager or a script does to minimise a window: WM_CHANGE_STATE to the root.
  void Iconify(XWindow w) const;
  // WM_STATE: 1 normal, 3 iconic; 0 withdrawn or never managed.
  long WmState(XWindow w) const;
  // Whether the window's WM_HINTS carry the urgency flag: its program asks for attention.
  bool Urgent(XWindow w) const;
  // From now on, changes of the window's properties are counted: what a window manager did to
  // it, however briefly.
  void WatchProperties(XWindow w);
  int PropertyChanges(XWindow w, const char* property);
  void Sync() const;

  // The resources (windows, pixmaps, graphics contexts, fonts ...) that the X clients of a
  // process hold in the server, counted by the X-Resource extension; -1 when it cannot tell.
  long ResourcesOf(long pid) const;

 private:
  // A window property's items, as the server sends them: 32-bit items arrive as longs.
  struct Property {
    int format = 0;
    unsigned long count = 0;
    std::unique_ptr<unsigned char, XFreeDeleter> data;
    const long* Longs() const { return reinterpret_cast<const long*>(data.get()); }
  };
  Property Read(XWindow w, const char* name, unsigned long type) const;
  // Until the server's key map has the key down (or up), three seconds at most: keys typed
  // through the compositor reach it on their own time.
  void WaitForKey(unsigned long keysym, bool down) const;

  Display* display_;
  std::map<std::pair<XWindow, unsigned long>, int> propertyChanges_;
};

}  // namespace e2e
