#pragma once
// What the Wayland display named in the environment offers: whether it answers, and the
// version of its layer shell.
#include "app/front_end_choice.h"

namespace app {

// Reads WAYLAND_DISPLAY and WAYLAND_SOCKET (the socket is left for the front end) and fills
// wayland, waylandName and layerShellVersion.
void ProbeWayland(SessionFacts& facts);

}  // namespace app
