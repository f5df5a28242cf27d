#pragma once
// <windows.h>, less the macros that would rename the desktop's own CreateWindow and MessageBox.
// The code here calls the W functions by their own names.
#include <windows.h>
#undef CreateWindow
#undef MessageBox
