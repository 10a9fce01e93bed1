#pragma once
// The time with which the last countdown was started, kept per user in the registry.
#include <windows.h>

#include <string>

#include "core/countdown/remembered_time.h"
#include "core/time_text.h"
#include "system/registry.h"

namespace countdown {

// Throws "Failed to create key <path>" when the key can't be opened or made,
// and the registry wrapper's own failures.
void StoreCountdownTime(const platform::RegistryPath& where, platform::TimeOfDayMs time,
                        const platform::TimeFormatSettings& settings);

// "0:01:00" when nothing is stored; a text stored under another time separator
// reads too. Throws when the stored text is no time.
platform::TimeOfDayMs LoadCountdownTime(const platform::RegistryPath& where,
                                        const platform::TimeFormatSettings& settings);

} // namespace countdown
