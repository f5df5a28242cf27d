#include "game/keys.h"

#include <cstddef>

#include "desktop/platform.h"
#include "runtime/modal_keys.h"

namespace game {

namespace {

// Any bit counts: the down bit, or the low bit of a press that came and went between polls.
// Each key is read a second time to clear what the first read left behind, and that read
// counts too: a press that lands between the two reads (under Wine, the reads themselves take
// in the keyboard's events) shows only there, and would otherwise be lost.
std::int16_t PollTwice(int vk) {
  const std::int16_t first = runtime::PolledKeyState(vk);
  const std::int16_t second = runtime::PolledKeyState(vk);
  return first != 0 || second != 0 ? -1 : 0;
}

}  // namespace

std::int16_t IsEnterDown() {
  return PollTwice(kVkReturn);
}
std::int16_t IsEscDown() {
  return PollTwice(kVkEscape);
}

std::int32_t ReadNumberKey() {
  constexpr std::size_t kCount = runtime::kDigitKeys.size();
  bool pressed[kCount] = {};
  for (std::size_t i = 0; i < kCount; ++i)
    pressed[i] = runtime::PolledKeyState(runtime::kDigitKeys[i]) != 0;
  for (std::size_t i = 0; i < kCount; ++i) {
    if (runtime::PolledKeyState(runtime::kDigitKeys[i]) != 0) pressed[i] = true;
  }
  // The last pressed key in read order decides.
  std::int32_t result = -1;
  for (std::size_t i = 0; i < kCount; ++i) {
    if (pressed[i]) result = static_cast<std::int32_t>(i % 10);
  }
  return result;
}

}  // namespace game
