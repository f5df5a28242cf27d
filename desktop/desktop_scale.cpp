/*
 * Turns text settings and densities into one whole drawing scale. DesktopScale picks a base factor
 * for the primary screen, multiplies it by the general one and leaves the rounding and the limits
 * to WholeScale, as ScaleForDpi does. A value that does not parse as a positive number is treated
 * as not set, so a malformed setting raises no error.
 */
#include "desktop/desktop_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace desktop {

namespace {

constexpr int kMaxScale = 8;  // beyond any screen: a wild value must not make giant windows
constexpr double kGamePixelsAnInch = 96;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A positive number, or nothing for text that is not one.
std::optional<double> Number(std::string_view text) {
  const std::string s(Trim(text));
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // The whole text must be used up: "1.5" passes, while "2x", "0", "-1" and "inf" give nothing.
  if (end != s.c_str() + s.size() || !std::isfinite(v) || v <= 0.0) return std::nullopt;
  return v;
}

// The primary screen's entry: the one named for it, else the first unnamed one.
std::optional<double> ScreenFactor(std::string_view list, std::string_view primary) {
  // For "HDMI-1=2;DP-1=1" and the primary DP-1 this gives 1; for "2;1" it gives 2, whatever the
  // primary is called.
  std::optional<double> first;
  while (!list.empty()) {
    const std::size_t semi = list.find(';');
    const std::string_view item = list.substr(0, semi);
    list = semi == std::string_view::npos ? std::string_view{} : list.substr(semi + 1);
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      if (!first) first = Number(item);
    } else if (Trim(item.substr(0, eq)) == primary) {
      // A matching name ends the search even if its value is no number; an unnamed entry seen
      // earlier is then not used.
      return Number(item.substr(eq + 1));
    }
  }
  return first;
}

}  // namespace

std::optional<std::string> XResource(std::string_view resources, std::string_view name) {
  while (!resources.empty()) {
    const std::size_t nl = resources.find('\n');
    const std::string_view line = resources.substr(0, nl);
    resources = nl == std::string_view::npos ? std::string_view{} : resources.substr(nl + 1);
    const std::size_t colon = line.find(':');
    // The name must match exactly, case included, and the first line that has it wins.
    if (colon != std::string_view::npos && Trim(line.substr(0, colon)) == name) {
      return std::string(Trim(line.substr(colon + 1)));
    }
  }
  return std::nullopt;
}

int DesktopScale(const ScaleHints& hints) {
  std::optional<double> screen;
  if (hints.qtScreenScaleFactors) {
    screen = ScreenFactor(*hints.qtScreenScaleFactors, hints.primaryScreen);
  }
  if (!screen) {
    // Starting at 1 keeps a low density from shrinking the base: 72 dpi would be 0.75 and leaves
    // 1.
    double fromDesktop = 1.0;
    if (hints.xResources) {
      if (const auto dpi = XResource(*hints.xResources, "Xft.dpi")) {
        if (const auto v = Number(*dpi))
          fromDesktop = std::max(fromDesktop, *v / kGamePixelsAnInch);
      }
    }
    if (hints.gdkScale) {
      if (const auto v = Number(*hints.gdkScale)) fromDesktop = std::max(fromDesktop, *v);
    }
    screen = fromDesktop;
  }
  double factor = *screen;
  if (hints.qtScaleFactor) {
    // Multiplied before any rounding: 1.5 times 1.5 is 2.25 and draws at 2, where rounding each
    // first would give 1.
    if (const auto v = Number(*hints.qtScaleFactor)) factor *= *v;
  }
  return WholeScale(factor);
}

int ScaleForDpi(double dpi) {
  return WholeScale(dpi / kGamePixelsAnInch);
}

int WholeScale(double factor) {
  // NaN and infinity must not reach the cast to int, which is undefined for them. The cap is
  // applied to the double for the same reason: 1e300 becomes 8 before it is converted.
  if (!std::isfinite(factor) || factor < 1.0) return 1;
  // A hair under a whole number is that number: 2.0 written as 1.9999 still means 2.
  return static_cast<int>(std::min(std::floor(factor + 1e-6), static_cast<double>(kMaxScale)));
}

}  // namespace desktop
