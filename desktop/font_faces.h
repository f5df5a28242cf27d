#pragma once
// The faces that stand in for the game's Windows fonts where a system lacks them, nearest
// first: each front end asks its system for the first one it has.
#include <span>
#include <string_view>

namespace desktop {

struct FontFaces {
  std::string_view name;  // as the game asks for it
  std::span<const std::string_view> substitutes;
};

std::span<const FontFaces> FontSubstitutes();

}  // namespace desktop
