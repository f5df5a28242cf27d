/*
 * Turns GDK key events into a bitmap of held keys and a record of presses, both by hardware key
 * code, and answers reads by virtual key from the two. Press and Release update the bitmap and
 * give presses_ the same event with a running order number; Read finds the key's codes and passes
 * them on with the bitmap and the current order. Codes caches the keymap's answer joined with the
 * codes learned in seen_, so clearing the cache loses nothing that was learned.
 */
#include "desktop/wayland/gtk_key_state.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <string>

#include "desktop/platform.h"
#include "desktop/trace.h"

namespace desktop::wayland {

namespace {

// Return gives two key values, so the keypad's Enter counts as the same key. Letters come out in
// lower case: kVkA + 2 gives GDK_KEY_a + 2, the key value of c. A key outside these ranges gives
// an empty list.
std::vector<guint> KeyvalsOf(int vk) {
  if (vk == kVkReturn) return {GDK_KEY_Return, GDK_KEY_KP_Enter};
  if (vk == kVkEscape) return {GDK_KEY_Escape};
  if (vk >= kVkDigit0 && vk <= kVkDigit0 + 9) {
    return {static_cast<guint>(GDK_KEY_0 + (vk - kVkDigit0))};
  }
  if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) {
    return {static_cast<guint>(GDK_KEY_KP_0 + (vk - kVkNumpad0))};
  }
  if (vk >= kVkA && vk <= kVkA + 25) return {static_cast<guint>(GDK_KEY_a + (vk - kVkA))};
  return {};
}

// Eight codes share a byte: code 38 is bit 6 of byte 4, mask 64. The callers check the range
// first, as nothing here does.
void SetBit(KeyPresses::KeyMap& map, unsigned code, bool down) {
  const auto byte = static_cast<std::size_t>(code / 8);
  const auto bit = static_cast<char>(1 << (code % 8));
  map[byte] = static_cast<char>(down ? (map[byte] | bit) : (map[byte] & ~bit));
}

// The virtual key a key event's key value is, or 0.
int VirtualKeyOf(guint keyval) {
  // With Shift or Caps Lock a letter arrives in upper case; lowered, it falls in the one letter
  // range tested below.
  keyval = gdk_keyval_to_lower(keyval);
  if (keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter) return kVkReturn;
  if (keyval == GDK_KEY_Escape) return kVkEscape;
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9)
    return kVkDigit0 + static_cast<int>(keyval - GDK_KEY_0);
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
    return kVkNumpad0 + static_cast<int>(keyval - GDK_KEY_KP_0);
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z)
    return kVkA + static_cast<int>(keyval - GDK_KEY_a);
  return 0;
}

}  // namespace

KeyState::KeyState() {
  presses_.Start(map_, true);
}

void KeyState::Press(unsigned code, unsigned keyval) {
  // Guards both the index into the bitmap and the narrowing to unsigned char below.
  if (code >= KeyPresses::kCodes) return;
  // A keyboard that came after the start may have a map the toolkit has not looked up yet:
  // the key a press carries is known by its code from now on.
  if (const int vk = VirtualKeyOf(keyval); vk != 0) {
    auto& seen = seen_[vk];
    if (std::find(seen.begin(), seen.end(), code) == seen.end()) {
      seen.push_back(static_cast<unsigned char>(code));
      // The cached list lacks this code; dropped, it is built again with it at the next read.
      codes_.erase(vk);
    }
  }
  if (Tracing()) Trace("key", "+" + std::to_string(code));
  SetBit(map_, code, true);
  presses_.Press(code, order_++);
}

void KeyState::Release(unsigned code) {
  if (code >= KeyPresses::kCodes) return;
  if (Tracing()) Trace("key", "-" + std::to_string(code));
  SetBit(map_, code, false);
  presses_.Release(code, order_++);
}

void KeyState::KeyboardLeft() {
  // Only the bitmap is cleared: presses_ gets no release for the keys that were held.
  map_ = {};
  ++order_;
}

std::int16_t KeyState::Read(int virtualKey) {
  return presses_.Read(Codes(virtualKey), map_, order_);
}

// The reference points into the cache, so it holds only until Press or MappingChanged drops the
// entry.
const std::vector<unsigned char>& KeyState::Codes(int virtualKey) {
  auto found = codes_.find(virtualKey);
  if (found != codes_.end()) return found->second;
  std::vector<unsigned char> codes;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  for (guint keyval : KeyvalsOf(virtualKey)) {
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    if (keymap != nullptr && gdk_keymap_get_entries_for_keyval(keymap, keyval, &keys, &n)) {
      for (gint i = 0; i < n; ++i) {
        if (keys[i].keycode < KeyPresses::kCodes)
          codes.push_back(static_cast<unsigned char>(keys[i].keycode));
      }
      g_free(keys);
    }
  }
  if (auto seen = seen_.find(virtualKey); seen != seen_.end())
    codes.insert(codes.end(), seen->second.begin(), seen->second.end());
  // One code can come from several keymap entries and from seen_ too; unique drops only
  // neighbours, hence the sort.
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  // No keyboard yet (a seat may gain one later): looked up again at the next read.
  if (codes.empty()) {
    static const std::vector<unsigned char> none;
    return none;
  }
  return codes_[virtualKey] = std::move(codes);
}

}  // namespace desktop::wayland
