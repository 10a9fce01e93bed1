#pragma once
// The user's time format, read from the locale as it is now.
#include "core/time_text.h"

namespace platform {

TimeFormatSettings ReadTimeFormatSettings();

} // namespace platform
