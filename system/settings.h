#pragma once
// The user's settings the window follows: where the time of the last
// countdown is kept, and that time stored and loaded; the user's time
// format; high contrast.
#include <windows.h>

#include <cstdint>

#include "core/time_text.h"
#include "system/registry.h"

namespace sys {

class Settings {
public:
    virtual ~Settings() = default;
    // Where the time of the last countdown is kept.
    virtual RegistryPath RememberedTimeKey() = 0;
    // The user's time format as it is now.
    virtual core::TimeFormatSettings TimeSettings() = 0;
    virtual bool HighContrast() = 0;
    // How long Windows waits for a program that reads no messages, and for
    // each console program's clean-up when its console closes.
    virtual std::int64_t HungAppTimeoutMs() = 0;
};

// The user's registry key, locale and high contrast.
class UserSettings final : public Settings {
public:
    RegistryPath RememberedTimeKey() override;
    core::TimeFormatSettings TimeSettings() override;
    bool HighContrast() override;
    std::int64_t HungAppTimeoutMs() override;
};

// Throws "Failed to create key <path>" when the key can't be opened or made,
// and the registry wrapper's own failures.
void StoreCountdownTime(const RegistryPath& where, core::TimeOfDayMs time, const core::TimeFormatSettings& settings);

// "0:01:00" when nothing is stored; a text stored under another time separator
// reads too. Throws when the stored text is no time.
core::TimeOfDayMs LoadCountdownTime(const RegistryPath& where, const core::TimeFormatSettings& settings);

} // namespace sys
