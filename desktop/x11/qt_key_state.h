#pragma once
// The asynchronous key state of the whole X display, whichever window has the focus: down now
// from the server's key map, pressed since the last read from XInput2 raw key presses, by the
// rules of desktop/key_presses.h (a release alone is no press). Keys are
// found by their keysyms in the keyboard mapping of the moment, refreshed whenever it changes.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "desktop/key_presses.h"

using Display = struct _XDisplay;

namespace desktop::x11 {

class KeyState {
 public:
  KeyState();  // its own X connection, so that raw events never meet Qt's queue
  ~KeyState();
  KeyState(const KeyState&) = delete;
  KeyState& operator=(const KeyState&) = delete;

  bool Connected() const { return display_ != nullptr; }
  int Fd() const;  // readable when key events wait; -1 without a connection
  // A game polls some twenty keys at a time: only the first read after BeginPoll looks at the
  // connection, the rest take what is queued already, so a poll costs one receive, not one a
  // key. A press that arrives during a poll counts at the next. A read: 0x8000 down now, 0x0001
  // pressed since the previous read of this key.
  void BeginPoll() { polled_ = false; }
  std::int16_t ReadInPoll(int virtualKey);
  // Processes the raw key events and mapping changes that have arrived; true if any came.
  bool Drain() { return ProcessEvents(true); }
  // Every key press and release comes as an event on Fd(): a wait for keys needs no timeout.
  bool EventDriven() const { return display_ != nullptr && xiOpcode_ >= 0; }
  // The keycodes that carry the virtual key's keysyms now, in ascending order.
  const std::vector<unsigned char>& Codes(int virtualKey);

 private:
  struct DisplayCloser {
    void operator()(Display* d) const;
  };
  void LoadMapping();
  // Processes the events queued, after reading the connection or not (a poll reads it once, its
  // later reads take only what that read queued); true if a key or mapping event came.
  bool ProcessEvents(bool fromConnection);
  std::int16_t StateOf(int virtualKey);

  std::unique_ptr<Display, DisplayCloser> display_;
  int xiOpcode_ = -1;
  int xkbEvent_ = -1;  // the XKB extension's event code; -1 without it
  KeyPresses presses_;
  KeyPresses::KeyMap keymap_{};
  bool keymapFresh_ = false;
  unsigned long keymapSerial_ = 0;  // the request that read the key map: older events are in it
  bool polled_ = false;
  std::chrono::steady_clock::time_point keymapAt_;
  bool mappingFresh_ = false;
  std::map<unsigned long, std::vector<unsigned char>> symCodes_;  // keysym to its keycodes
  std::map<int, std::vector<unsigned char>> codes_;
};

}  // namespace desktop::x11
