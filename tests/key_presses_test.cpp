// The key reader's rules over a keyboard's events and the server's key map: a key reads as
// pressed only when its press came, and as down only while both say so.
#include "desktop/key_presses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using desktop::KeyPresses;

// A server and its key map beside the reader: what the server does to a key, heard or not.
class Server {
 public:
  explicit Server(const std::vector<int>& downAtStart, bool events = true) {
    for (int code : downAtStart)
      Set(code, true);
    reader_.Start(map_, events);
  }
  void Press(int code) {
    Set(code, true);
    reader_.Press(static_cast<std::size_t>(code), ++order_);
  }
  void Release(int code) {
    Set(code, false);
    reader_.Release(static_cast<std::size_t>(code), ++order_);
  }
  // Down or up in the map with no event to the reader: a compositor that takes the keyboard
  // away (the server lets go of the keys) or gives it back with a key held.
  void Unheard(int code, bool down) {
    Set(code, down);
    ++order_;
  }
  // A read with the key map asked after every event so far.
  std::int16_t Read(std::vector<unsigned char> codes) {
    return reader_.Read(codes, map_, order_ + 1);
  }
  // A read with the map as it was before the last `behind` events.
  std::int16_t ReadBehind(std::vector<unsigned char> codes, const KeyPresses::KeyMap& older,
                          int behind) {
    return reader_.Read(codes, older, order_ + 1 - static_cast<std::uint64_t>(behind));
  }
  const KeyPresses::KeyMap& Map() const { return map_; }

 private:
  void Set(int code, bool down) {
    auto& byte = map_[static_cast<std::size_t>(code) / 8];
    const char bit = static_cast<char>(1 << (code % 8));
    byte = static_cast<char>(down ? (byte | bit) : (byte & ~bit));
  }
  KeyPresses reader_;
  KeyPresses::KeyMap map_{};
  std::uint64_t order_ = 0;
};

constexpr unsigned char kEsc = 9, kReturn = 36, kKpEnter = 104, kFive = 14;

struct Step {
  char op;  // P press, R release, D down unheard, U up unheard, r read
  unsigned char code;
  int expected = 0;  // for a read
};

struct Case {
  const char* name;
  std::vector<int> downAtStart;
  std::vector<Step> steps;
};

TEST(KeyPresses, APressIsAPressAndAReleaseAloneIsNone) {
  const Case cases[] = {
      {"a tap between two reads",
       {},
       {{'P', kFive}, {'R', kFive}, {'r', kFive, 0x0001}, {'r', kFive, 0}}},
      {"a key held",
       {},
       {{'P', kFive}, {'r', kFive, 0x8001}, {'r', kFive, 0x8000}, {'R', kFive}, {'r', kFive, 0}}},
      {"the shell took the press, the game hears the release",
       {},
       {{'R', kEsc}, {'r', kEsc, 0}, {'P', kEsc}, {'r', kEsc, 0x8001}}},
      {"the game's window given the keyboard with Esc held, then Esc let go",
       {},
       {{'D', kEsc}, {'r', kEsc, 0}, {'R', kEsc}, {'r', kEsc, 0}, {'r', kEsc, 0}}},
      {"held through the keyboard going away and coming back",
       {},
       {{'P', kEsc},
        {'r', kEsc, 0x8001},
        {'U', kEsc},
        {'r', kEsc, 0},
        {'D', kEsc},
        {'r', kEsc, 0},
        {'R', kEsc},
        {'r', kEsc, 0}}},
      {"held from before the start: down, its release no press",
       {kReturn},
       {{'r', kReturn, static_cast<int>(0x8000)},
        {'R', kReturn},
        {'r', kReturn, 0},
        {'P', kReturn},
        {'r', kReturn, 0x8001}}},
      {"held from before, let go unheard and given back down",
       {kReturn},
       {{'U', kReturn}, {'r', kReturn, 0}, {'D', kReturn}, {'r', kReturn, 0}}},
      {"pressed again while down (a repeat) counts again",
       {},
       {{'P', kFive}, {'r', kFive, 0x8001}, {'P', kFive}, {'r', kFive, 0x8001}}},
  };
  for (const Case& c : cases) {
    Server server(c.downAtStart);
    int i = 0;
    for (const Step& s : c.steps) {
      ++i;
      switch (s.op) {
        case 'P':
          server.Press(s.code);
          break;
        case 'R':
          server.Release(s.code);
          break;
        case 'D':
          server.Unheard(s.code, true);
          break;
        case 'U':
          server.Unheard(s.code, false);
          break;
        case 'r':
          EXPECT_EQ(static_cast<std::uint16_t>(server.Read({s.code})),
                    static_cast<std::uint16_t>(s.expected))
              << c.name << ", step " << i;
          break;
      }
    }
  }
}

// A key of several codes (Return and keypad Enter) is pressed when any of them was, once.
TEST(KeyPresses, AKeyOfSeveralCodesCountsAPressOfAnyOnce) {
  Server server({});
  server.Press(kKpEnter);
  server.Release(kKpEnter);
  EXPECT_EQ(server.Read({kReturn, kKpEnter}), 0x0001);
  EXPECT_EQ(server.Read({kReturn, kKpEnter}), 0);
  server.Press(kReturn);
  EXPECT_EQ(static_cast<std::uint16_t>(server.Read({kReturn, kKpEnter})), 0x8001);
}

// An event newer than the key map is not undone by it: a press the map does not hold yet
// counts, and the key is down once a newer map has it.
TEST(KeyPresses, AnEventNewerThanTheMapWins) {
  Server server({});
  const KeyPresses::KeyMap before = server.Map();
  server.Press(kFive);
  EXPECT_EQ(server.ReadBehind({kFive}, before, 1), 0x0001);
  EXPECT_EQ(static_cast<std::uint16_t>(server.Read({kFive})), 0x8000);
}

// A flood of taps keeps one flag a key: the read after it counts one press, the next none.
TEST(KeyPresses, AFloodOfTapsIsOnePressAtTheNextRead) {
  Server server({});
  for (int i = 0; i < 1'000'000; ++i) {
    server.Press(kFive);
    server.Release(kFive);
  }
  EXPECT_EQ(server.Read({kFive}), 0x0001);
  EXPECT_EQ(server.Read({kFive}), 0);
}

// Without events of its own the reader has only the key map: down is what it says.
TEST(KeyPresses, WithoutEventsTheMapAloneSaysDown) {
  Server server({}, false);
  server.Unheard(kEsc, true);
  EXPECT_EQ(static_cast<std::uint16_t>(server.Read({kEsc})), 0x8000);
  server.Unheard(kEsc, false);
  EXPECT_EQ(server.Read({kEsc}), 0);
}

}  // namespace
