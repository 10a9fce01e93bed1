#include "system/settings.h"

#include "core/countdown/remembered_time.h"
#include "core/error.h"

namespace sys {

namespace {

std::wstring LocaleText(LCTYPE type)
{
    wchar_t buffer[32] = {};
    const int length = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 32);
    return length > 1 ? std::wstring(buffer, static_cast<size_t>(length - 1)) : std::wstring();
}

bool LocaleFlag(LCTYPE type)
{
    const std::wstring text = LocaleText(type);
    return !text.empty() && text != L"0";
}

// The user's time format, read from the locale as it is now.
core::TimeFormatSettings ReadTimeFormatSettings()
{
    core::TimeFormatSettings settings;
    settings.leadingZero = LocaleFlag(LOCALE_ITLZERO);
    // A missing value reads as the 24-hour clock.
    settings.twelveHour = LocaleText(LOCALE_ITIME) == L"0";
    settings.markerPrefix = LocaleFlag(LOCALE_ITIMEMARKPOSN);
    settings.amText = LocaleText(LOCALE_S1159);
    settings.pmText = LocaleText(LOCALE_S2359);
    settings.separator = LocaleText(LOCALE_STIME);
    settings.decimalSeparator = LocaleText(LOCALE_SDECIMAL);
    return settings;
}

} // namespace

RegistryPath UserSettings::RememberedTimeKey()
{
    return {HKEY_CURRENT_USER, core::kRememberedTimePath};
}

core::TimeFormatSettings UserSettings::TimeSettings()
{
    return ReadTimeFormatSettings();
}

bool UserSettings::HighContrast()
{
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof(contrast);
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0)
           && (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

std::int64_t UserSettings::HungAppTimeoutMs()
{
    UINT timeout = 0;
    if (!::SystemParametersInfoW(SPI_GETHUNGAPPTIMEOUT, 0, &timeout, 0) || timeout == 0)
        return 5000; // Windows' own default
    return timeout;
}

void StoreCountdownTime(const RegistryPath& where, core::TimeOfDayMs time, const core::TimeFormatSettings& settings)
{
    auto file = TRegIniFile::Create(where.root, where.path);
    // Never fall back to the root of the user's hive.
    if (!file.Opened())
        throw core::Error(core::FormatMessageText(L"Failed to create key %s", where.path));
    file.WriteString(core::kRememberedTimeSection, core::kRememberedTimeValue, core::FormatTimeText(time, settings));
}

core::TimeOfDayMs LoadCountdownTime(const RegistryPath& where, const core::TimeFormatSettings& settings)
{
    // Reading creates nothing: the first write is the start button's.
    auto file = TRegIniFile::Open(where.root, where.path);
    const auto stored = file.Opened() ? file.ReadString(core::kRememberedTimeSection, core::kRememberedTimeValue)
                                      : std::nullopt;
    return core::ParseStoredTimeText(stored.value_or(core::kDefaultCountdownTime), settings);
}

} // namespace sys
