#pragma once
// The user's time format, read from the locale at start and again when the
// system announces a change of its settings.
#include "platform/time_text.h"

namespace platform {

TimeFormatSettings ReadTimeFormatSettings();

// The settings in force; read at first use.
const TimeFormatSettings& CurrentTimeSettings();
void RefreshTimeSettings();

} // namespace platform
