/*
 * Reduces a series to one number and stores named numbers as whitespace-separated text, so a name
 * must hold no spaces.
 */
#include "bench/figures.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace bench {

std::optional<double> Quantile(std::vector<double> values, double q) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  // Four values at q 0.5 put at on 1.5, midway between the second and third; at q 1 this clamp
  // stays on the last.
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

void WriteFigures(const Figures& figures, const std::string& path) {
  std::ofstream out(path);
  for (const auto& [name, value] : figures)
    out << name << ' ' << value << '\n';
}

Figures ReadFigures(const std::string& path) {
  Figures figures;
  std::ifstream in(path);
  std::string name;
  double value = 0;
  // Stops at the first pair that does not parse, keeping those before it; an unopened file gives
  // an empty map.
  while (in >> name >> value)
    figures[name] = value;
  return figures;
}

}  // namespace bench
