// The fake desktop's pop-up menus, message boxes and modal dialogs, as the test scripts them.
#include <algorithm>

#include "desktop/fake/fake_desktop.h"

namespace desktop::fake {

// ---- menus, boxes, dialogs ----

int FakeDesktop::PopupMenu(WindowId owner, MenuItem& root,
                           const std::function<void(MenuItem& submenu)>& aboutToOpen) {
  MenuRecord rec;
  rec.ms = now_;
  rec.owner = Get(owner).spec.name;
  for (const MenuItem& item : root.items)
    rec.captions.push_back(item.caption);
  // With no script left the defaults apply: the menu closes after 200 ms with nothing chosen.
  MenuScript script;
  if (!menuScripts_.empty()) {
    script = menuScripts_.front();
    menuScripts_.erase(menuScripts_.begin());
  }
  if (script.openSubmenu) {
    for (MenuItem& item : root.items) {
      if (item.items.empty()) continue;
      // Called before the captions are read, since it may change the submenu's items. Only the
      // first item that has a submenu is opened.
      aboutToOpen(item);
      for (const MenuItem& sub : item.items)
        rec.submenuCaptions.push_back(sub.caption);
      break;
    }
  }
  // Keys and timers take effect while the menu is open, but AdvanceTo delivers no clicks itself;
  // they stay queued.
  AdvanceTo(now_ + static_cast<std::uint32_t>(std::max(0, script.openMs)));
  for (const MenuItem& item : root.items) {
    // An id that no top item has leaves chosen at 0, the same as a dismissal.
    if (script.choose != 0 && item.id == script.choose) rec.chosen = item.id;
  }
  menus_.push_back(rec);
  return rec.chosen;
}

void FakeDesktop::MessageBox(std::string_view text, std::string_view title) {
  boxes_.push_back(BoxRecord{now_, std::string(text), std::string(title)});
  if (boxCloseKey_ != 0) {
    KeyState& k = keys_[boxCloseKey_];
    // The search starts at next, so a press already applied before the box opened does not close
    // it.
    auto press = std::find_if(k.script.begin() + static_cast<std::ptrdiff_t>(k.next),
                              k.script.end(), [](const KeyEvent& e) { return e.down; });
    if (press == k.script.end()) throw ScriptExhausted("a message box is never closed");
    // The time is copied because a timer or handler may script more keys during the loop, which
    // would invalidate the iterator.
    const std::uint32_t closeAt = press->ms;
    while (now_ < closeAt) {
      ProcessPendingEvents();
      WaitForEvents(static_cast<int>(closeAt - now_));
    }
    ApplyKeys();
    return;
  }
  const std::uint32_t closeAt = now_ + static_cast<std::uint32_t>(boxCloseMs_);
  // The body runs at least once, so a box with a closing time of 0 still delivers the clicks that
  // are due.
  do {
    ProcessPendingEvents();
    if (now_ < closeAt) WaitForEvents(static_cast<int>(closeAt - now_));
  } while (now_ < closeAt);
  ProcessPendingEvents();  // what came in while it was open meets it still open
}

void FakeDesktop::RunModal(WindowId dialog, const std::function<bool()>& stillOpen) {
  {
    const FakeWindow& d = Get(dialog);
    dialogs_.push_back(DialogRecord{now_, d.spec.name, d.caption, d.rect});
  }
  while (stillOpen()) {
    if (dialogScripts_.empty()) throw ScriptExhausted("a modal dialog is never closed");
    const DialogScript script = dialogScripts_.front();
    // Removed before the wait, so that a second dialog opened meanwhile takes the next script and
    // not this one again.
    dialogScripts_.erase(dialogScripts_.begin());
    const std::uint32_t at = now_ + static_cast<std::uint32_t>(std::max(0, script.afterMs));
    while (now_ < at) {
      ProcessPendingEvents();
      WaitForEvents(static_cast<int>(at - now_));
    }
    WindowEvents* events = Get(dialog).spec.events;
    // Chosen in the switch but run after it, from a copy: the handler may destroy the dialog and
    // with it the button that holds the original.
    std::function<void()> action;
    switch (script.action) {
      case DialogScript::PressOk:
        for (const FakeWindow* child : Children(dialog)) {
          if (child->isButton && child->isDefault) action = child->onClick;  // a copy
        }
        break;
      case DialogScript::CloseBox:
        action = [events] { events->CloseRequested(); };
        break;
      case DialogScript::PressEnter:
        action = [events] { events->DialogKey(kVkReturn); };
        break;
      case DialogScript::PressEsc:
        action = [events] { events->DialogKey(kVkEscape); };
        break;
    }
    // If there is no default button, or the dialog stays open after the action, the loop goes on
    // and needs another script.
    if (action) action();
  }
}

}  // namespace desktop::fake
