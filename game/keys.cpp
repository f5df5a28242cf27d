#include "game/keys.h"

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

int DigitKey(int i) {
  return i < 10 ? kVkDigit0 + i : kVkNumpad0 + (i - 10);
}

}  // namespace

std::int16_t IsEnterDown() {
  return PollTwice(kVkReturn);
}
std::int16_t IsEscDown() {
  return PollTwice(kVkEscape);
}

std::int32_t ReadNumberKey() {
  bool pressed[20] = {};
  for (int i = 0; i < 20; ++i)
    pressed[i] = runtime::PolledKeyState(DigitKey(i)) != 0;
  for (int i = 0; i < 20; ++i) {
    if (runtime::PolledKeyState(DigitKey(i)) != 0) pressed[i] = true;
  }
  // The last pressed key in read order decides.
  std::int32_t result = -1;
  for (int i = 0; i < 20; ++i) {
    if (pressed[i]) result = i % 10;
  }
  return result;
}

}  // namespace game
