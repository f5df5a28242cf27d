#pragma once
// One build's measured figures, by name, and the numbers drawn from series of them.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

using Figures = std::map<std::string, double>;

// The value at fraction q (0..1) of the sorted series, interpolated; nullopt when it is empty.
std::optional<double> Quantile(std::vector<double> values, double q);

// One "name value" line each, as the table reads them back.
void WriteFigures(const Figures& figures, const std::string& path);
Figures ReadFigures(const std::string& path);

}  // namespace bench
