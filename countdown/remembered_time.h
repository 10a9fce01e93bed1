#pragma once
// The time with which the last countdown was started, kept per user.
#include <windows.h>

#include <string>

#include "platform/time_text.h"

namespace countdown {

struct RememberedTimeLocation {
    HKEY root = HKEY_CURRENT_USER;
    std::wstring keyPath = L"Software\\Dravelo\\Halvetor";
};

inline constexpr wchar_t kDefaultCountdownTime[] = L"0:01:00";

// Throws "Failed to create key <path>" when the key can't be opened or made,
// and the registry wrapper's own failures.
void StoreCountdownTime(const RememberedTimeLocation& where, platform::TimeOfDayMs time,
                        const platform::TimeFormatSettings& settings);

// "0:01:00" when nothing is stored; throws when the stored text is no time.
platform::TimeOfDayMs LoadCountdownTime(const RememberedTimeLocation& where,
                                        const platform::TimeFormatSettings& settings);

} // namespace countdown
