#include "system/stored_time.h"

#include "core/error.h"
#include "system/registry.h"

namespace countdown {

void StoreCountdownTime(const platform::RegistryPath& where, platform::TimeOfDayMs time,
                        const platform::TimeFormatSettings& settings)
{
    auto file = platform::TRegIniFile::Create(where.root, where.path);
    // Never fall back to the root of the user's hive.
    if (!file.Opened())
        throw platform::Error(platform::FormatMessageText(L"Failed to create key %s", where.path));
    file.WriteString(kRememberedTimeSection, kRememberedTimeValue, platform::FormatTimeText(time, settings));
}

platform::TimeOfDayMs LoadCountdownTime(const platform::RegistryPath& where,
                                        const platform::TimeFormatSettings& settings)
{
    // Reading creates nothing: the first write is the start button's.
    auto file = platform::TRegIniFile::Open(where.root, where.path);
    const auto stored = file.Opened() ? file.ReadString(kRememberedTimeSection, kRememberedTimeValue) : std::nullopt;
    return platform::ParseStoredTimeText(stored.value_or(kDefaultCountdownTime), settings);
}

} // namespace countdown
