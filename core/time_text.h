#pragma once
// Time of day as text, following the user's locale. Pure logic: the locale
// values are read elsewhere and handed in, so this builds and tests natively.
#include <cstdint>
#include <string>

namespace core {

// Milliseconds since midnight, 0 .. 86'400'000 - 1.
using TimeOfDayMs = std::int64_t;
inline constexpr TimeOfDayMs kDayMs = 86'400'000;

struct TimeFormatSettings {
    bool leadingZero = false;        // LOCALE_ITLZERO non-zero
    bool twelveHour = false;         // LOCALE_ITIME == 0
    bool markerPrefix = false;       // LOCALE_ITIMEMARKPOSN non-zero
    std::wstring amText{};           // LOCALE_S1159, may be empty
    std::wstring pmText{};           // LOCALE_S2359, may be empty
    std::wstring separator{};        // LOCALE_STIME, may be empty
    std::wstring decimalSeparator{}; // LOCALE_SDECIMAL, may be empty
};

// Whole seconds only, e.g. "0:01:00", "00:01:00", "12:01:00 AM", "AM 12:01:00".
// A value outside one day is first brought into it.
std::wstring FormatTimeText(TimeOfDayMs t, const TimeFormatSettings& settings);

// Accepts [blanks][marker][blanks]h[<sep>m[<sep>s[<dec>ms]]][blanks][marker][blanks]
// where a marker is amText, pmText, "AM" or "PM" (case-insensitive) and may
// appear once. <sep> is only the locale's separator (":" when it is empty);
// <dec> is the locale's decimal separator ("." when it is empty); the digits
// after <dec> count milliseconds (".5" is 5 ms, ".500" half a second).
// Throws Error "'<text>' is not a valid time" otherwise.
TimeOfDayMs ParseTimeText(const std::wstring& text, const TimeFormatSettings& settings);

// A time text stored earlier, perhaps before the user changed the time
// separator: the locale's own first, then ":" and ".". Throws as
// ParseTimeText does with the locale's own when none reads it.
TimeOfDayMs ParseStoredTimeText(const std::wstring& text, const TimeFormatSettings& settings);

// Date-time picker format (DTM_SETFORMAT) for a countdown: hours 0-23 (two
// digits where the locale writes them), minutes and seconds, with the
// locale's separator always quoted and no AM/PM marker, e.g. "H':'mm':'ss".
std::wstring PickerFormatString(const TimeFormatSettings& settings);

} // namespace core
