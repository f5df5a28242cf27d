#pragma once
// The game's start procedure Main, its state loop, and the module state the loop runs on: zero
// or empty at program start.
#include <cstdint>
#include <string>

namespace game {

extern std::string GameState;   // "minit", "init", "game" or "over"
extern std::int32_t MolePos;    // 0 to 9: where the current mole is, and the digit that hits it
extern std::int32_t MolePhase;  // 0 a new mole is due, 1 rising, 2 sinking
extern std::int32_t MolesLeft;  // moles still to come in the round
extern std::int32_t HitCount;   // moles hit in the round

// Where the holes lie on the digit bar: the first this far in from its left edge, the next ten
// each this much further right, in pixels.
constexpr int kFirstHoleInsetPx = 8;
constexpr int kHoleSpacingPx = 35;

// The start procedure: the whole game. It never returns; the program ends inside it.
[[noreturn]] void Main();

// Module state, tables and forms back to program start: the one explicit reset that lets a
// test run a fresh program in the same process.
void ResetProgramForNewRun();

}  // namespace game
