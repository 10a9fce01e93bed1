#pragma once
// The user's registry key, locale and high contrast.
#include <windows.h>

#include "system/settings.h"

namespace platform {

class UserSettings final : public Settings {
public:
    RegistryPath RememberedTimeKey() override;
    TimeFormatSettings TimeSettings() override;
    bool HighContrast() override;
};

} // namespace platform
