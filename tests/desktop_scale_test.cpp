/*
 * Checks how a desktop's settings become one whole scale. Rows of raw setting texts go through
 * ScaleHints into DesktopScale, plain dpi numbers go into ScaleForDpi, and XResource is asked for
 * single values of a resource text. One dpi, given as a number and as text, must come to the same
 * scale both ways.
 */
#include "desktop/desktop_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

using desktop::DesktopScale;
using desktop::ScaleHints;

// nullptr: not set.
struct ScaleCase {
  const char* what;
  const char* qtScaleFactor;
  const char* qtScreenScaleFactors;
  const char* gdkScale;
  const char* xResources;
  const char* primaryScreen;
  int scale;
};

// The dpi counts in whole steps of 96: 240 / 96 = 2.5 gives 2. QT_SCALE_FACTOR multiplies (2 with
// 192 dpi is 4), while GDK_SCALE 2 with 192 dpi stays 2, and a QT_SCREEN_SCALE_FACTORS of 1
// replaces the 2 of 192 dpi.
const ScaleCase kCases[] = {
    {"nothing said", nullptr, nullptr, nullptr, nullptr, "", 1},
    {"96 dpi", nullptr, nullptr, nullptr, "Xft.antialias:\t1\nXft.dpi:\t96\n", "", 1},
    {"144 dpi is no whole step", nullptr, nullptr, nullptr, "Xft.dpi:\t144\n", "", 1},
    {"192 dpi", nullptr, nullptr, nullptr, "Xcursor.size:\t48\nXft.dpi:\t192\nXft.hinting:\t1\n",
     "", 2},
    {"240 dpi rounds down", nullptr, nullptr, nullptr, "Xft.dpi: 240", "", 2},
    {"288 dpi", nullptr, nullptr, nullptr, "Xft.dpi:\t288\n", "", 3},
    {"another resource's dpi", nullptr, nullptr, nullptr, "Foo.Xft.dpi:\t192\nXft.dpix:\t192\n", "",
     1},
    {"dpi that is no number", nullptr, nullptr, nullptr, "Xft.dpi:\tlarge\n", "", 1},
    {"GDK_SCALE", nullptr, nullptr, "2", nullptr, "", 2},
    {"GDK_SCALE with 96 dpi", nullptr, nullptr, "2", "Xft.dpi:\t96\n", "", 2},
    {"GDK_SCALE and 192 dpi", nullptr, nullptr, "2", "Xft.dpi:\t192\n", "", 2},
    {"QT_SCALE_FACTOR", "2", nullptr, nullptr, nullptr, "", 2},
    {"QT_SCALE_FACTOR 1.5", "1.5", nullptr, nullptr, nullptr, "", 1},
    {"QT_SCALE_FACTOR 0", "0", nullptr, nullptr, nullptr, "", 1},
    {"QT_SCALE_FACTOR empty", "", nullptr, nullptr, nullptr, "", 1},
    {"QT_SCALE_FACTOR times the dpi", "2", nullptr, nullptr, "Xft.dpi: 192", "", 4},
    {"QT_SCREEN_SCALE_FACTORS alone", nullptr, "2", nullptr, nullptr, "", 2},
    {"its first screen", nullptr, "2;1", nullptr, nullptr, "", 2},
    {"the primary by name", nullptr, "DP-1=1;HDMI-1=2", nullptr, nullptr, "HDMI-1", 2},
    {"a named list without the primary", nullptr, "DP-1=2", nullptr, nullptr, "X", 1},
    {"QT_SCREEN_SCALE_FACTORS over the dpi", nullptr, "1", nullptr, "Xft.dpi:\t192\n", "", 1},
    {"both Qt factors", "2", "2", nullptr, nullptr, "", 4},
    {"a wild factor", "1e9", nullptr, nullptr, nullptr, "", 8},
};

// Keeps unset and empty apart: nullptr becomes nullopt, "" a string that is set but empty, as one
// QT_SCALE_FACTOR row needs.
std::optional<std::string> Opt(const char* s) {
  return s != nullptr ? std::optional<std::string>(s) : std::nullopt;
}

TEST(DesktopScale, FollowsWhatTheDesktopSays) {
  for (const ScaleCase& c : kCases) {
    ScaleHints hints;
    hints.qtScaleFactor = Opt(c.qtScaleFactor);
    hints.qtScreenScaleFactors = Opt(c.qtScreenScaleFactors);
    hints.gdkScale = Opt(c.gdkScale);
    hints.xResources = Opt(c.xResources);
    hints.primaryScreen = c.primaryScreen;
    EXPECT_EQ(DesktopScale(hints), c.scale) << c.what;
  }
}

// The system's density, as the Windows build reads it: the same whole steps as Xft.dpi.
TEST(DesktopScale, FollowsTheSystemDensityInWholeSteps) {
  // 191.99999999 has to count as 192, though a bare floor of dpi / 96 would make it 1. Zero,
  // negative and NaN fall back to 1, and 1e9 stops at 8.
  const struct {
    double dpi;
    int scale;
  } cases[] = {{96, 1},  {120, 1}, {144, 1},          {191, 1},         {192, 2},
               {240, 2}, {288, 3}, {384, 4},          {0, 1},           {-192, 1},
               {72, 1},  {1e9, 8}, {191.99999999, 2}, {std::nan(""), 1}};
  for (const auto& c : cases)
    EXPECT_EQ(desktop::ScaleForDpi(c.dpi), c.scale) << c.dpi << " dpi";
  // The same rule as a desktop's Xft.dpi.
  for (int dpi : {96, 144, 192, 240, 288}) {
    ScaleHints hints;
    hints.xResources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    EXPECT_EQ(desktop::ScaleForDpi(dpi), DesktopScale(hints)) << dpi << " dpi";
  }
}

TEST(DesktopScale, ReadsOneResourceOfTheResourceText) {
  // The values end at \r\n, \n or the end of the text, and come back without the tab or the \r.
  const std::string text = "*background:\t#000\nXft.dpi:\t192\r\nXft.rgba:\tnone";
  EXPECT_EQ(desktop::XResource(text, "Xft.dpi"), "192");
  EXPECT_EQ(desktop::XResource(text, "Xft.rgba"), "none");
  EXPECT_EQ(desktop::XResource(text, "*background"), "#000");
  // Names match whole: Xft only begins two of them. A missing resource is nullopt, not an empty
  // string.
  EXPECT_EQ(desktop::XResource(text, "Xft"), std::nullopt);
  EXPECT_EQ(desktop::XResource("", "Xft.dpi"), std::nullopt);
}

}  // namespace
