#pragma once
// The value services moved to the form runtime; the score code still reads them from here
// until its own move.
#include "runtime/values.h"
