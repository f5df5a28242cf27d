#pragma once
// What both floor programs draw and how they move it: the rising mole's outline, the rows of it
// that show above the bottom line, and the one-pixel steps of its rise and fall. Plain data, so
// that the floors need nothing of the game.

namespace bench::floor {

struct Box {
  int left, top, right, bottom;  // right and bottom exclusive
};

constexpr int kWidth = 30, kHeight = 29;
constexpr int kLeft = 353;  // the first hole's x on a 1024-pixel screen
constexpr int kPassMs = 20;

// The mole's outline in bands, as the game's shape 0.
constexpr Box kOutline[] = {
    {16, 5, 20, 6},   {14, 6, 22, 7},   {13, 7, 23, 8},   {12, 8, 24, 10},
    {11, 10, 15, 11}, {16, 10, 21, 11}, {22, 10, 25, 11}, {11, 11, 25, 18},
    {10, 18, 26, 22}, {11, 22, 25, 26}, {9, 26, 28, 27},
};
constexpr int kOutlineBoxes = sizeof kOutline / sizeof kOutline[0];

// The outline's boxes cut to the rows above `rows` (window rows 0 .. rows-1); how many there
// are. `out` holds kOutlineBoxes.
inline int CutOutline(int rows, Box* out) {
  int n = 0;
  for (const Box& b : kOutline) {
    if (b.top >= rows) break;
    out[n] = b;
    if (out[n].bottom > rows) out[n].bottom = rows;
    ++n;
  }
  return n;
}

// The window's top in each pass: from the bottom line up to fully risen and back down, again
// and again, one pixel a pass. Each move is shaped as the game's: the outline cut for both
// places first, then for the new one; an outline the window has already is not sent again.
class Rise {
 public:
  explicit Rise(int bottomLine) : bottom_(bottomLine), y_(bottomLine) {}
  int Top() const { return y_; }
  void Step() {
    previous_ = y_;
    y_ += dy_;
    if (y_ <= bottom_ - kHeight) dy_ = 1;
    if (y_ >= bottom_) dy_ = -1;
  }
  // The rows to show before the move (none below the line at either place) and after it, or
  // -1 where the outline would not change.
  int RowsBeforeMove() { return Change(bottom_ - (previous_ > y_ ? previous_ : y_)); }
  int RowsAfterMove() { return Change(bottom_ - y_); }

 private:
  // The outline's rows stop above the window's bottom: more rows than that show the same.
  static constexpr int kOutlineRows = kOutline[kOutlineBoxes - 1].bottom;
  int Change(int rows) {
    if (rows > kOutlineRows) rows = kOutlineRows;
    if (rows < 0) rows = 0;
    if (rows == shown_) return -1;
    shown_ = rows;
    return rows;
  }
  int bottom_, y_, previous_ = 0, dy_ = -1;
  int shown_ = -1;
};

}  // namespace bench::floor
