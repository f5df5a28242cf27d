#pragma once
// When a menu, dialog or box of the game closes, the game gives the keyboard back to itself;
// a window manager may hand it on to another window once it sees the one that had it go,
// after the game did. The game then takes it back once, but never against the player: a window
// the player used since, or one the server cannot see the player use (a Wayland program's),
// wins. It goes by the display server's times (milliseconds, wrapping), never by a clock of its
// own.
#include <cstdint>
#include <optional>

namespace desktop {

class KeyboardTakeBack {
 public:
  // Where the keyboard went when it left the game.
  enum class To {
    Game,         // another window of the game: nothing lost
    NoWindow,     // none (the root, or nothing): no player's choice
    OtherWindow,  // a window of another program the server knows
    // One the server cannot say whose it is (under XWayland a Wayland program's): the
    // compositor gives the keyboard back to the game by itself, so what moves it later is
    // the player's doing.
    Unseen,
  };
  struct Left {
    To to = To::NoWindow;
    std::optional<std::uint32_t> userTime;  // the window's last user action, as it tells
  };

  // From the close on; `since` is the time of the last input the game had (what closed it).
  void Begin(std::uint32_t since);
  void End() { watching_ = false; }
  bool Watching() const { return watching_; }
  // Input that reached the game itself moves `since` on: it is the player's, and with the game.
  void InputToGame(std::uint32_t at);
  // Whether to take the keyboard back now that it left; the watch ends with the answer unless
  // the keyboard stayed with the game.
  bool TakeBack(const Left& left);

 private:
  bool After(std::uint32_t t) const { return static_cast<std::int32_t>(t - since_) > 0; }

  bool watching_ = false;
  std::uint32_t since_ = 0;
};

}  // namespace desktop
