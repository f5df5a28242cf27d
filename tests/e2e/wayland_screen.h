#pragma once
// A Wayland compositor's view of the screen and its keyboard, for the tests run under one
// (tests/e2e/on_sway.sh, on_gnome.sh ...): the X server of XWayland neither shows nor types what
// the player sees.
#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "desktop/region.h"

namespace e2e {

// Under a compositor (E2E_WAYLAND_SCREEN set): what it shows there, RGB32, taken by the command
// in E2E_GRAB (given X Y W H, it writes a PNG or PPM) or else by grim. Elsewhere nullopt: the X
// server's root window is what shows.
std::optional<QImage> CompositorGrab(const desktop::Rect& area);

// Runs wtype with these arguments (keys through a Wayland virtual keyboard); false when it
// failed. Every call names the keys of E2E_WTYPE_KEYS first, in their order, so that the
// keyboard map it uploads, and the key codes in it, stay those of XWayland's first map.
bool Wtype(const std::vector<std::string>& args);

// Under a compositor's keyboard (E2E_WAYLAND_KEYS set): presses the key through wtype, which
// holds it until it is released here, and says true. Elsewhere false: XTEST types into the X
// server.
bool CompositorKey(const char* keysymName, bool down);

// Under a session's input daemon (E2E_INPUT_SOCKET set): sends one request ("keydown Return",
// "move 10 20", "click 1" ...) and waits for the daemon's answer; true once the compositor took
// it. Throws when the daemon cannot be reached or refuses: a lost key must not pass for a sent
// one. Elsewhere false, and nothing is sent.
bool SessionInput(const std::string& request);
bool HasSessionInput();

}  // namespace e2e
