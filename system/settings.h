#pragma once
// The user's settings the window follows, as a role.
#include <windows.h>

#include "core/time_text.h"
#include "system/registry.h"

namespace platform {

class Settings {
public:
    virtual ~Settings() = default;
    // Where the time of the last countdown is kept.
    virtual RegistryPath RememberedTimeKey() = 0;
    // The user's time format as it is now.
    virtual TimeFormatSettings TimeSettings() = 0;
    virtual bool HighContrast() = 0;
};

} // namespace platform
