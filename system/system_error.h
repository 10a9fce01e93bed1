#pragma once
// A failed Windows call as the failure the standard error report shows.
#include <windows.h>

#include "core/error.h"

namespace sys {

// The system's own message for the code; some calls fail without setting one.
core::Error SystemError(DWORD code);

} // namespace sys
