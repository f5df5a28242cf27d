#pragma once
// What the front end takes from winmm.dll: the timer's resolution and its millisecond clock.
// winmm is not one of the DLLs Windows always takes from its own folder, so the program does not
// import it (the loader would look for it beside the program first, in Downloads say, where
// anyone may put one of that name): it is loaded from the system folder, by its full path, when
// first needed, and stays loaded.
#include "desktop/win32/win32_system.h"

namespace desktop::win32 {

// timeBeginPeriod and timeEndPeriod; TIMERR_NOCANDO where winmm cannot be loaded.
UINT TimeBeginPeriod(UINT ms);
UINT TimeEndPeriod(UINT ms);
// timeGetTime; GetTickCount where winmm cannot be loaded.
DWORD TimeGetTime();

}  // namespace desktop::win32
