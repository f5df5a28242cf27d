#pragma once
// A Wayland compositor's view of the screen and its keyboard, for the tests run under one
// (tests/e2e/on_sway.sh): the X server of XWayland neither shows nor types what the player sees.
#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "desktop/region.h"

namespace e2e {

// Under a compositor (E2E_WAYLAND_SCREEN set): what it shows there, taken by grim, RGB32.
// Elsewhere nullopt: the X server's root window is what shows.
std::optional<QImage> CompositorGrab(const desktop::Rect& area);

// Runs wtype with these arguments (keys through a Wayland virtual keyboard); false when it
// failed. Every call names the keys of E2E_WTYPE_KEYS first, in their order, so that the
// keyboard map it uploads, and the key codes in it, stay those of XWayland's first map.
bool Wtype(const std::vector<std::string>& args);

// Under a compositor's keyboard (E2E_WAYLAND_KEYS set): presses the key through wtype, which
// holds it until it is released here, and says true. Elsewhere false: XTEST types into the X
// server.
bool CompositorKey(const char* keysymName, bool down);

}  // namespace e2e
