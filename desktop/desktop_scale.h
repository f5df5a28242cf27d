#pragma once
// The integer scale a desktop asks programs to draw at: from what it says in the environment
// and the X resources, or from the system's density. Both front ends draw the game at it.
#include <optional>
#include <string>
#include <string_view>

namespace desktop {

struct ScaleHints {
  std::optional<std::string> qtScaleFactor;  // QT_SCALE_FACTOR: a factor for every screen
  std::optional<std::string>
      qtScreenScaleFactors;               // QT_SCREEN_SCALE_FACTORS: "2", "2;1", "HDMI-1=2;DP-1=1"
  std::optional<std::string> gdkScale;    // GDK_SCALE
  std::optional<std::string> xResources;  // the RESOURCE_MANAGER text (Xft.dpi)
  std::string primaryScreen;              // the primary screen's name, for a named list
};

// As a toolkit reads them: QT_SCALE_FACTOR times the primary screen's factor, which is its
// QT_SCREEN_SCALE_FACTORS entry where there is one, else the larger of Xft.dpi / 96 and
// GDK_SCALE. Rounded down to a whole number: a pixel is never stretched unevenly. At least 1.
int DesktopScale(const ScaleHints& hints);

// A screen of this many dots an inch, as a whole scale of the game's pixels, which are those of
// a 96-dpi screen: 2 at 192, 1 at 144 and below. Rounded down as DesktopScale rounds.
int ScaleForDpi(double dpi);

// A factor as the whole scale it is drawn at: rounded down, 1 to 8.
int WholeScale(double factor);

// The value of an X resource in a RESOURCE_MANAGER text ("Xft.dpi:\t192\n..."), if set.
std::optional<std::string> XResource(std::string_view resources, std::string_view name);

}  // namespace desktop
