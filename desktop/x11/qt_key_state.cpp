#include "desktop/x11/qt_key_state.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <algorithm>

#include "desktop/platform.h"
#include "desktop/trace.h"

namespace desktop::x11 {

namespace {

// Without events, the key map is asked again after this long: a safety net, since every change
// of it comes with a raw event that marks it stale at once.
constexpr auto kKeymapMaxAge = std::chrono::milliseconds(50);

// A key counts for the keysyms of its first two levels in the first two groups: a French
// keyboard's top-row digits are the shifted level of their keys, the keypad's digits the
// NumLock level. Higher levels are left out: some layouts put a keypad on letter keys there.
constexpr int kCoreColumns = 4;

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
  presses_.Start(keymap_, false);  // until raw key events are known to come
  if (!display_) return;
  Display* d = display_.get();
  // A client that uses XKB gets no core MappingNotify for a new keyboard (a keymap uploaded,
  // another device's keymap taking over): it asks for XKB's notices instead.
  int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (XkbQueryExtension(d, &opcode, &event, &error, &major, &minor)) {
    xkbEvent_ = event;
    const unsigned int notices = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(d, XkbUseCoreKbd, notices, notices);
  }
  if (!XQueryExtension(d, "XInputExtension", &xiOpcode_, &event, &error)) {
    xiOpcode_ = -1;
    return;
  }
  int xiMajor = 2, xiMinor = 2;
  if (XIQueryVersion(d, &xiMajor, &xiMinor) != Success) {
    xiOpcode_ = -1;
    return;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof(bits)), bits};
  XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
  // What is down now is held from before: its release is no press. Events older than the key
  // map go.
  keymapSerial_ = NextRequest(d);
  XQueryKeymap(d, keymap_.data());
  XSync(d, True);
  presses_.Start(keymap_, true);
}

KeyState::~KeyState() = default;

int KeyState::Fd() const {
  return display_ ? ConnectionNumber(display_.get()) : -1;
}

bool KeyState::ProcessEvents(bool fromConnection) {
  if (!display_) return false;
  Display* d = display_.get();
  bool came = false;
  // One receive at most: the loop goes on with what that receive queued.
  if (fromConnection) XEventsQueued(d, QueuedAfterFlush);
  while (XEventsQueued(d, QueuedAlready) > 0) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == MappingNotify) {
      XRefreshKeyboardMapping(&ev.xmapping);
      mappingFresh_ = false;
      came = true;
      continue;
    }
    if (ev.type == xkbEvent_) {
      const int kind = reinterpret_cast<const XkbAnyEvent*>(&ev)->xkb_type;
      if (kind == XkbNewKeyboardNotify || kind == XkbMapNotify) mappingFresh_ = false;
      came = true;
      continue;
    }
    if (ev.type != GenericEvent || ev.xcookie.extension != xiOpcode_) continue;
    if (!XGetEventData(d, &ev.xcookie)) continue;
    const auto* raw = static_cast<const XIRawEvent*>(ev.xcookie.data);
    if (raw->detail >= 0 && raw->detail < 256) {
      const auto code = static_cast<std::size_t>(raw->detail);
      const bool press = ev.xcookie.evtype == XI_RawKeyPress;
      if (press) {
        presses_.Press(code, ev.xcookie.serial);
      } else {
        presses_.Release(code, ev.xcookie.serial);
      }
      // The tests tell a key the server never sent from one the game took and missed.
      if (Tracing()) Trace("key", (press ? "+" : "-") + std::to_string(code));
      came = true;
    }
    // An event the server sent before it answered the last key-map query is in that map.
    if (ev.xcookie.serial >= keymapSerial_) keymapFresh_ = false;
    XFreeEventData(d, &ev.xcookie);
  }
  return came;
}

void KeyState::LoadMapping() {
  Display* d = display_.get();
  symCodes_.clear();
  codes_.clear();
  mappingFresh_ = true;
  int minCode = 0, maxCode = 0, perCode = 0;
  XDisplayKeycodes(d, &minCode, &maxCode);
  // Asked of the server, not of Xlib's copy, which follows only the notices it has read.
  KeySym* syms =
      XGetKeyboardMapping(d, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  if (syms == nullptr) return;
  for (int code = minCode; code <= maxCode && code < 256; ++code) {
    for (int column = 0; column < std::min(perCode, kCoreColumns); ++column) {
      const KeySym sym = syms[(code - minCode) * perCode + column];
      if (sym == NoSymbol) continue;
      std::vector<unsigned char>& codes = symCodes_[sym];
      if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
        codes.push_back(static_cast<unsigned char>(code));
      }
    }
  }
  XFree(syms);
}

const std::vector<unsigned char>& KeyState::Codes(int virtualKey) {
  if (!mappingFresh_) LoadMapping();
  auto it = codes_.find(virtualKey);
  if (it != codes_.end()) return it->second;
  std::vector<unsigned char> codes;
  for (KeySym sym : SymsOf(virtualKey)) {
    const auto found = symCodes_.find(sym);
    if (found != symCodes_.end())
      codes.insert(codes.end(), found->second.begin(), found->second.end());
  }
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return codes_.emplace(virtualKey, std::move(codes)).first->second;
}

std::int16_t KeyState::ReadInPoll(int virtualKey) {
  if (!display_) return 0;
  ProcessEvents(!polled_);
  polled_ = true;
  return StateOf(virtualKey);
}

std::int16_t KeyState::StateOf(int virtualKey) {
  const auto now = std::chrono::steady_clock::now();
  if (!keymapFresh_ || now - keymapAt_ > kKeymapMaxAge) {
    keymapSerial_ = NextRequest(display_.get());
    XQueryKeymap(display_.get(), keymap_.data());
    keymapFresh_ = true;
    keymapAt_ = now;
    // The raw presses the server sent before its key map are queued now: a key the map shows
    // down has its press counted too, however soon after it this read came. They leave the
    // map fresh, so a poll asks for it once.
    ProcessEvents(false);
  }
  return presses_.Read(Codes(virtualKey), keymap_, keymapSerial_);
}

}  // namespace desktop::x11
