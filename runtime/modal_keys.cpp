#include "runtime/modal_keys.h"

#include <array>
#include <cstddef>

#include "desktop/platform.h"

namespace runtime {

using desktop::kVkDigit0;
using desktop::kVkEscape;
using desktop::kVkNumpad0;
using desktop::kVkReturn;
using desktop::Sys;

namespace {

// The keys the game polls: those a menu, dialog or box may take from it.
constexpr std::array<int, 22> kGameKeys = {
    kVkReturn,      kVkEscape,      kVkDigit0,      kVkDigit0 + 1,  kVkDigit0 + 2,  kVkDigit0 + 3,
    kVkDigit0 + 4,  kVkDigit0 + 5,  kVkDigit0 + 6,  kVkDigit0 + 7,  kVkDigit0 + 8,  kVkDigit0 + 9,
    kVkNumpad0,     kVkNumpad0 + 1, kVkNumpad0 + 2, kVkNumpad0 + 3, kVkNumpad0 + 4, kVkNumpad0 + 5,
    kVkNumpad0 + 6, kVkNumpad0 + 7, kVkNumpad0 + 8, kVkNumpad0 + 9,
};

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
  for (int vk : kGameKeys) {
    KeyRecord& k = gKeys[static_cast<std::size_t>(vk)];
    const std::int16_t state = Untaken(k, Sys().AsyncKeyState(vk));
    if ((state & 0x0001) != 0) k.owed = true;
    k.downAtOpen = (state & 0x8000) != 0;
  }
}

ModalKeyScope::~ModalKeyScope() {
  if (--gDepth != 0) return;
  // A key down now that was up at the open was pressed inside: it is hidden until released.
  // One held throughout is the game's, and its rules for held keys apply. This read also
  // clears the presses made and released inside.
  for (int vk : kGameKeys) {
    KeyRecord& k = gKeys[static_cast<std::size_t>(vk)];
    const std::int16_t state = Sys().AsyncKeyState(vk);
    k.taken = (state & 0x8000) != 0 && !k.downAtOpen;
  }
}

void ResetModalKeys() {
  gDepth = 0;
  gKeys.fill(KeyRecord{});
}

}  // namespace runtime
