/*
 * Keeps two global pointers it does not own; SetPlatform must run before Sys, which dereferences
 * its pointer without a test.
 */
#include "desktop/platform.h"

namespace desktop {

namespace {
Platform* gPlatform = nullptr;
DesktopEvents* gDesktopEvents = nullptr;
}  // namespace

Platform& Sys() {
  return *gPlatform;
}
void SetPlatform(Platform* platform) {
  gPlatform = platform;
}

DesktopEvents* DesktopListener() {
  return gDesktopEvents;
}
void SetDesktopEvents(DesktopEvents* events) {
  gDesktopEvents = events;
}

}  // namespace desktop
