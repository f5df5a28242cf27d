/*
 * Answers whether a key is down and whether it was pressed since it was last asked about, over an
 * X connection of its own, whichever window has the focus. Drain turns raw key events into latches
 * in pressed_ and marks the key map stale; Read drains first, fetches the map again only if it is
 * stale or too old, then combines both for one virtual key. Without a display, Read gives 0 and Fd
 * gives -1.
 */
#include "desktop/qt/key_state.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include "desktop/platform.h"

namespace desktop::qt {

namespace {

// Without events, the key map is asked again after this long: a safety net, since every change
// of it comes with a raw event that marks it stale at once.
constexpr auto kKeymapMaxAge = std::chrono::milliseconds(50);

std::vector<KeySym> SymsOf(int vk) {
  if (vk == kVkReturn) return {XK_Return, XK_KP_Enter};
  if (vk == kVkEscape) return {XK_Escape};
  if (vk >= kVkDigit0 && vk <= kVkDigit0 + 9) {
    return {static_cast<KeySym>(XK_0 + (vk - kVkDigit0))};
  }
  if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) {
    return {static_cast<KeySym>(XK_KP_0 + (vk - kVkNumpad0))};
  }
  if (vk >= kVkA && vk <= kVkA + 25) return {static_cast<KeySym>(XK_a + (vk - kVkA))};
  return {};
}

}  // namespace

void KeyState::DisplayCloser::operator()(Display* d) const {
  XCloseDisplay(d);
}

KeyState::KeyState() : display_(XOpenDisplay(nullptr)) {
  if (!display_) return;
  Display* d = display_.get();
  int event = 0, error = 0;
  // Without XInput 2 the opcode stays -1, no presses are latched, and Read lives on the key map
  // alone, renewed by age.
  if (!XQueryExtension(d, "XInputExtension", &xiOpcode_, &event, &error)) {
    xiOpcode_ = -1;
    return;
  }
  int major = 2, minor = 2;
  if (XIQueryVersion(d, &major, &minor) != Success) {
    xiOpcode_ = -1;
    return;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof(bits)), bits};
  XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
  // The selection would otherwise sit in Xlib's output buffer, and a caller waiting on Fd would
  // see no events.
  XFlush(d);
}

KeyState::~KeyState() = default;

int KeyState::Fd() const {
  return display_ ? ConnectionNumber(display_.get()) : -1;
}

void KeyState::Drain() {
  if (!display_) return;
  Display* d = display_.get();
  while (XPending(d) > 0) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type != GenericEvent || ev.xcookie.extension != xiOpcode_) continue;
    if (!XGetEventData(d, &ev.xcookie)) continue;
    const auto* raw = static_cast<const XIRawEvent*>(ev.xcookie.data);
    if (ev.xcookie.evtype == XI_RawKeyPress && raw->detail >= 0 && raw->detail < 256) {
      pressed_[static_cast<std::size_t>(raw->detail)] = true;
    }
    keymapFresh_ = false;
    XFreeEventData(d, &ev.xcookie);
  }
}

const std::vector<unsigned char>& KeyState::Codes(int virtualKey) {
  auto it = codes_.find(virtualKey);
  if (it != codes_.end()) return it->second;
  std::vector<unsigned char> codes;
  for (KeySym sym : SymsOf(virtualKey)) {
    const KeyCode code = XKeysymToKeycode(display_.get(), sym);
    if (code != 0) codes.push_back(code);
  }
  // A key without a keycode caches an empty list, so Read reports it as up without asking again.
  return codes_.emplace(virtualKey, std::move(codes)).first->second;
}

std::int16_t KeyState::Read(int virtualKey) {
  if (!display_) return 0;
  Drain();
  const auto now = std::chrono::steady_clock::now();
  if (!keymapFresh_ || now - keymapAt_ > kKeymapMaxAge) {
    XQueryKeymap(display_.get(), keymap_.data());
    keymapFresh_ = true;
    keymapAt_ = now;
  }
  bool down = false, pressed = false;
  for (unsigned char code : Codes(virtualKey)) {
    // One bit per keycode: code 38 is bit 6 of byte 4.
    down = down || (keymap_[code / 8] & (1 << (code % 8))) != 0;
    pressed = pressed || pressed_[code];
    // Reading uses up the latch, and the loop runs through all codes so that both Enter keys are
    // cleared together.
    pressed_[code] = false;
  }
  return static_cast<std::int16_t>((down ? 0x8000 : 0) | (pressed ? 0x0001 : 0));
}

}  // namespace desktop::qt
