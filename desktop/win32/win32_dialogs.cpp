// The pop-up menu and the message box of the Windows desktop.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/trace.h"
#include "desktop/win32/win32_desktop.h"
#include "desktop/win32/win32_gdi.h"
#include "desktop/win32/win32_wide.h"

namespace desktop::win32 {

struct Win32Desktop::OpenMenu {
  std::vector<std::pair<HMENU, MenuItem*>> submenus;
  const std::function<void(MenuItem&)>* aboutToOpen = nullptr;
};

namespace {

// The items of a menu node appended to a native menu; submenus are owned by their parent menu.
void Build(HMENU menu, MenuItem& tree, std::vector<std::pair<HMENU, MenuItem*>>& submenus) {
  for (MenuItem& item : tree.items) {
    if (item.separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!item.items.empty()) {
      HMENU sub = CreatePopupMenu();
      Build(sub, item, submenus);
      submenus.emplace_back(sub, &item);
      AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                  Wide(item.caption).c_str());
    } else {
      AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.id), Wide(item.caption).c_str());
    }
  }
}

// What a title bar holds beside its text, in the window manager's frame as in Windows': the
// window's icon and up to three buttons, and the slack Qt leaves beside a box's title.
int TitleBarExtras() {
  return GetSystemMetrics(SM_CXSMICON) + 3 * GetSystemMetrics(SM_CXSIZE) +
         2 * GetSystemMetrics(SM_CXFIXEDFRAME) + 50;
}

// A message box sizes itself to its text and button only, and a short text leaves its title cut
// ("tas...ole"): the box is widened about its centre to hold the title, its button kept centred.
void WidenToTitle(HWND box) {
  std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
  title.resize(
      static_cast<std::size_t>(GetWindowTextW(box, title.data(), static_cast<int>(title.size()))));
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (title.empty() || !SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return;
  const UniqueDc dc(CreateCompatibleDC(nullptr));
  const UniqueFont font(CreateFontIndirectW(&metrics.lfCaptionFont));
  if (!dc || !font) return;
  SIZE text{};
  {
    const Selected selected(dc.get(), font.get());
    if (!GetTextExtentPoint32W(dc.get(), title.c_str(), static_cast<int>(title.size()), &text))
      return;
  }
  RECT place{};
  GetWindowRect(box, &place);
  const int width = place.right - place.left;
  const int grow = text.cx + TitleBarExtras() - width;
  if (grow <= 0) return;
  SetWindowPos(box, nullptr, place.left - grow / 2, place.top, width + grow,
               place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (HWND ok = GetDlgItem(box, IDOK)) {
    RECT at{};
    GetWindowRect(ok, &at);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&at), 2);
    SetWindowPos(ok, nullptr, at.left + grow / 2, at.top, 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// Sees the box of this thread as it is activated, on showing.
LRESULT CALLBACK BoxActivating(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND || code == HCBT_ACTIVATE) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    wchar_t name[8] = {};
    if (GetClassNameW(window, name, 8) > 0 && std::wstring_view(name) == L"#32770") {
      // A tool window, as the version dialog: out of Alt+Tab and a window manager's switcher.
      // Again as it is activated: the box's own style from its template comes in between.
      const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
      if ((style & WS_EX_TOOLWINDOW) == 0)
        SetWindowLongPtrW(window, GWL_EXSTYLE, style | WS_EX_TOOLWINDOW);
      if (code == HCBT_ACTIVATE) WidenToTitle(window);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int Win32Desktop::PopupMenu(WindowId owner, MenuItem& root,
                            const std::function<void(MenuItem& submenu)>& aboutToOpen) {
  HWND hwnd = HwndOf(owner);
  if (hwnd == nullptr) hwnd = owner_;
  OpenMenu open;
  open.aboutToOpen = &aboutToOpen;
  UniqueMenu menu(CreatePopupMenu());
  Build(menu.get(), root, open.submenus);
  OpenMenu* outer = std::exchange(openMenu_, &open);
  POINT at{};
  GetCursorPos(&at);
  // The owner must be in the foreground, or the menu would not close when the player clicks
  // elsewhere.
  SetForegroundWindow(hwnd);
  const int chosen = static_cast<int>(
      TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                     at.x, at.y, 0, hwnd, nullptr));
  PostMessageW(hwnd, WM_NULL, 0, 0);
  openMenu_ = outer;
  return chosen;
}

void Win32Desktop::MenuOpening(HMENU menu) {
  if (openMenu_ == nullptr) return;
  for (auto& [handle, item] : openMenu_->submenus) {
    if (handle != menu) continue;
    (*openMenu_->aboutToOpen)(*item);
    // The hook may have rewritten the captions; the native items follow them in order.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count && i < static_cast<int>(item->items.size()); ++i) {
      const MenuItem& child = item->items[static_cast<std::size_t>(i)];
      if (child.separator) continue;
      std::wstring caption = Wide(child.caption);
      MENUITEMINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_STRING;
      info.dwTypeData = caption.data();
      SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    }
    return;
  }
}

void Win32Desktop::MessageBox(std::string_view text, std::string_view title) {
  // Owned by the game's window in view that has the keyboard, else the one shown last: an owned
  // box has no taskbar button, and once it closes the system (and a window manager, for which it
  // is that window's transient) hands the keyboard back to its owner. Task-modal with no owner in
  // view: every window of the game waits.
  const HWND foreground = GetForegroundWindow();
  const HWND owner = IsSeen(foreground) ? foreground : ShownLast(0);
  {
    const UniqueHook widen(SetWindowsHookExW(WH_CBT, BoxActivating, nullptr, GetCurrentThreadId()));
    MessageBoxW(owner, Wide(text).c_str(), Wide(title).c_str(),
                MB_OK | (owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL));
  }
  ArmRefocus();
  // What the game holds once a round is over, for a test that plays many.
  if (Tracing()) Trace("gdi", std::to_string(GdiObjectCount()));
}

}  // namespace desktop::win32
