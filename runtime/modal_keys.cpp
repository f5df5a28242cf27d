#include "runtime/modal_keys.h"

#include <array>
#include <cstddef>

#include "desktop/platform.h"

namespace runtime {

using desktop::Sys;

namespace {

struct KeyRecord {
  bool taken = false;       // pressed while a menu or box was open, not yet seen released
  bool owed = false;        // pressed before it opened and not read then: the game's still
  bool downAtOpen = false;  // held when it opened
};

int gDepth = 0;
std::array<KeyRecord, 256> gKeys{};

KeyRecord* RecordOf(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= static_cast<int>(gKeys.size())) return nullptr;
  return &gKeys[static_cast<std::size_t>(virtualKey)];
}

// A taken key reads as up while it is held, and at the read that finds it released: a low
// bit then may be the key's own repeat, which some systems count as a press.
std::int16_t Untaken(KeyRecord& k, std::int16_t state) {
  if (!k.taken) return state;
  if ((state & 0x8000) == 0) k.taken = false;
  return 0;
}

// Calls f with each key the game polls.
template <typename F>
void ForEachGameKey(F f) {
  for (int vk : kCommandKeys)
    f(vk);
  for (int vk : kDigitKeys)
    f(vk);
}

}  // namespace

std::int16_t PolledKeyState(int virtualKey) {
  const std::int16_t state = Sys().AsyncKeyState(virtualKey);
  KeyRecord* k = RecordOf(virtualKey);
  if (k == nullptr) return state;
  std::int16_t seen = Untaken(*k, state);
  if (k->owed) {
    k->owed = false;
    seen = static_cast<std::int16_t>(seen | 0x0001);
  }
  return seen;
}

ModalKeyScope::ModalKeyScope() {
  if (gDepth++ != 0) return;
  // Reading clears what the system keeps of a press since the last read: a press not read yet
  // is kept here for the game's next poll instead.
  ForEachGameKey([](int vk) {
    KeyRecord& k = gKeys[static_cast<std::size_t>(vk)];
    const std::int16_t state = Untaken(k, Sys().AsyncKeyState(vk));
    if ((state & 0x0001) != 0) k.owed = true;
    k.downAtOpen = (state & 0x8000) != 0;
  });
}

ModalKeyScope::~ModalKeyScope() {
  if (--gDepth != 0) return;
  // A key down now that was up at the open was pressed inside: it is hidden until released.
  // One held throughout is the game's, and its rules for held keys apply. This read also
  // clears the presses made and released inside.
  ForEachGameKey([](int vk) {
    KeyRecord& k = gKeys[static_cast<std::size_t>(vk)];
    const std::int16_t state = Sys().AsyncKeyState(vk);
    k.taken = (state & 0x8000) != 0 && !k.downAtOpen;
  });
}

void ResetModalKeys() {
  gDepth = 0;
  gKeys.fill(KeyRecord{});
}

}  // namespace runtime
