// Parsing either fails with the standard error or yields a time of day that
// survives formatting and parsing again.
#include "core/error.h"
#include "core/time_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct MarkerPair {
    const wchar_t* am;
    const wchar_t* pm;
};

// Marker texts and separators as locales report them, including empty ones.
constexpr MarkerPair kMarkers[] = {
    {L"", L""},
    {L"AM", L"PM"},
    {L"a.m.", L"p.m."},
    {L"\u5348\u524D", L"\u5348\u5F8C"},
    {L"\u03C0\u03BC", L"\u03BC\u03BC"},
    {L"vorm.", L"nachm."},
    {L"a", L"p"},
    {L"", L"PM"},
};
constexpr const wchar_t* kSeparators[] = {L"", L":", L".", L"h", L"'", L" ", L"::", L"\u00B7"};
constexpr const wchar_t* kDecimals[] = {L"", L".", L",", L"\u066B"};

// Bytes above ASCII stand for characters the settings above use, and a few
// look-alikes of digits and blanks that must not be taken for them.
constexpr wchar_t kWide[] = {
    L'\u5348', L'\u524D', L'\u5F8C', L'\u03C0', L'\u03BC', L'\u03A0', L'\u039C', L'\u00B7',
    L'\u066B', L'\u00A0', L'\uFF11', L'\u0661', L'\u00C4', L'\u00E4', L'\u0410', L'\u0430',
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    core::TimeFormatSettings settings;
    settings.leadingZero = data[0] & 1;
    settings.twelveHour = data[0] & 2;
    settings.markerPrefix = data[0] & 4;
    const MarkerPair& markers = kMarkers[(data[0] >> 3) % std::size(kMarkers)];
    settings.amText = markers.am;
    settings.pmText = markers.pm;
    settings.separator = kSeparators[data[1] % std::size(kSeparators)];
    settings.decimalSeparator = kDecimals[(data[1] >> 3) % std::size(kDecimals)];

    std::wstring text;
    for (std::size_t i = 2; i < size; ++i)
        text += data[i] < 0x80 ? static_cast<wchar_t>(data[i]) : kWide[data[i] % std::size(kWide)];

    core::TimeOfDayMs parsed = 0;
    try {
        parsed = core::ParseTimeText(text, settings);
    } catch (const core::Error& e) {
        if (e.message() != L"'" + text + L"' is not a valid time")
            std::abort();
        return 0;
    }
    if (parsed < 0 || parsed >= 86'400'000)
        std::abort();
    const std::wstring formatted = core::FormatTimeText(parsed, settings);
    if (core::ParseTimeText(formatted, settings) != parsed - parsed % 1000)
        std::abort();
    return 0;
}
