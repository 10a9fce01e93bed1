#include "system/locale_settings.h"

#include <windows.h>

namespace platform {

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

} // namespace

TimeFormatSettings ReadTimeFormatSettings()
{
    TimeFormatSettings settings;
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

} // namespace platform
