#include "system/user_settings.h"

#include "core/countdown/remembered_time.h"
#include "system/display.h"
#include "system/locale_settings.h"

namespace platform {

RegistryPath UserSettings::RememberedTimeKey()
{
    return {HKEY_CURRENT_USER, countdown::kRememberedTimePath};
}

TimeFormatSettings UserSettings::TimeSettings()
{
    return ReadTimeFormatSettings();
}

bool UserSettings::HighContrast()
{
    return HighContrastOn();
}

} // namespace platform
