#pragma once
// What Qt does not say about an X window: its exact shape, and staying out of task lists.
#include <optional>
#include <string>
#include <vector>

#include "desktop/region.h"

using Display = struct _XDisplay;

namespace desktop::qt {

// Bounding and input shape alike, so a press on a cut-away part goes to what lies beneath.
// nullopt: the plain rectangle. An empty list: nothing of the window shows.
void SetShape(Display* display, unsigned long window,
              const std::optional<std::vector<Rect>>& rects);

// Asks panels and pagers to leave the window out; set before the window is first mapped.
void MarkOutOfTaskList(Display* display, unsigned long window);

// A dialog that can be moved and closed, and nothing else: no resizing, no minimise or
// maximise buttons.
void MarkFixedDialog(Display* display, unsigned long window);

// Sends what is queued on the connection.
void Flush(Display* display);

// The server's resource text (RESOURCE_MANAGER, as xrdb sets it): Xft.dpi and the like.
std::optional<std::string> ResourceText(Display* display);

// Whether an X server answers at the display name (DISPLAY's when null).
bool DisplayOpens(const char* name);

}  // namespace desktop::qt
