#include "core/time_text.h"

#include "core/error.h"
#include "core/text_compare.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace core {
namespace {

// Every checked field is far below this, so saturating here cannot accept an overflowed value.
constexpr std::int64_t kDigitCap = 1'000'000;

const std::wstring kDefaultAm = L"am";
const std::wstring kDefaultPm = L"pm";
const std::wstring kDefaultSeparator = L":";
const std::wstring kDefaultDecimal = L".";

const std::wstring& Or(const std::wstring& text, const std::wstring& fallback)
{
    return text.empty() ? fallback : text;
}

std::wstring TwoDigits(std::int64_t value)
{
    return std::wstring(value < 10 ? L"0" : L"") + std::to_wstring(value);
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

class Cursor {
public:
    explicit Cursor(const std::wstring& text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }

    void SkipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_] == L' ')
            ++pos_;
    }

    // Length of `word` when it stands at the cursor, else 0.
    std::size_t MatchFolded(const std::wstring& word) const
    {
        if (word.empty() || text_.size() - pos_ < word.size())
            return 0;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (UpperCaseOrdinal(text_[pos_ + i]) != UpperCaseOrdinal(word[i]))
                return 0;
        return word.size();
    }

    // A separator counts only when digits follow it, so "1:" and a marker
    // such as "a.m." after the seconds are not taken for a field.
    bool TakeSeparatorBeforeDigits(const std::wstring& separator)
    {
        const std::size_t next = pos_ + separator.size();
        if (text_.compare(pos_, separator.size(), separator) != 0 || next >= text_.size() || !IsDigit(text_[next]))
            return false;
        pos_ = next;
        return true;
    }

    std::optional<std::int64_t> TakeDigits()
    {
        if (pos_ >= text_.size() || !IsDigit(text_[pos_]))
            return std::nullopt;
        std::int64_t value = 0;
        for (; pos_ < text_.size() && IsDigit(text_[pos_]); ++pos_)
            value = std::min(kDigitCap, value * 10 + (text_[pos_] - L'0'));
        return value;
    }

    // The longest matching marker; locale texts win ties over "AM"/"PM".
    std::optional<bool> TakeMarker(const TimeFormatSettings& settings)
    {
        const std::array<std::pair<const std::wstring*, bool>, 4> markers{{
            {&settings.amText, false},
            {&settings.pmText, true},
            {&kDefaultAm, false},
            {&kDefaultPm, true},
        }};
        std::size_t best = 0;
        std::optional<bool> afternoon;
        for (const auto& [word, pm] : markers) {
            if (const std::size_t length = MatchFolded(*word); length > best) {
                best = length;
                afternoon = pm;
            }
        }
        pos_ += best;
        return afternoon;
    }

private:
    const std::wstring& text_;
    std::size_t pos_ = 0;
};

std::optional<TimeOfDayMs> TryParse(const std::wstring& text, const TimeFormatSettings& settings)
{
    const std::wstring& separator = Or(settings.separator, kDefaultSeparator);
    const std::wstring& decimal = Or(settings.decimalSeparator, kDefaultDecimal);

    Cursor cursor(text);
    cursor.SkipBlanks();
    std::optional<bool> afternoon = cursor.TakeMarker(settings);
    cursor.SkipBlanks();

    std::optional<std::int64_t> hours = cursor.TakeDigits();
    if (!hours)
        return std::nullopt;
    std::int64_t minutes = 0, seconds = 0, millis = 0;
    if (cursor.TakeSeparatorBeforeDigits(separator)) {
        minutes = *cursor.TakeDigits();
        if (cursor.TakeSeparatorBeforeDigits(separator)) {
            seconds = *cursor.TakeDigits();
            if (cursor.TakeSeparatorBeforeDigits(decimal))
                millis = *cursor.TakeDigits();
        }
    }

    cursor.SkipBlanks();
    if (!afternoon) {
        afternoon = cursor.TakeMarker(settings);
        cursor.SkipBlanks();
    }
    if (!cursor.AtEnd())
        return std::nullopt;

    if (afternoon) {
        if (*hours < 1 || *hours > 12)
            return std::nullopt;
        *hours = *hours % 12 + (*afternoon ? 12 : 0);
    }
    if (*hours >= 24 || minutes >= 60 || seconds >= 60 || millis >= 1000)
        return std::nullopt;
    return ((*hours * 60 + minutes) * 60 + seconds) * 1000 + millis;
}

std::wstring QuotedLiteral(const std::wstring& text)
{
    std::wstring quoted = L"'";
    for (const wchar_t c : text) {
        quoted += c;
        if (c == L'\'')
            quoted += c; // a quote inside quoted text is doubled
    }
    return quoted + L"'";
}

} // namespace

std::wstring FormatTimeText(TimeOfDayMs t, const TimeFormatSettings& settings)
{
    const std::int64_t totalSeconds = ((t % kDayMs) + kDayMs) % kDayMs / 1000;
    const std::int64_t hours24 = totalSeconds / 3600;
    const std::int64_t hours = settings.twelveHour ? (hours24 % 12 == 0 ? 12 : hours24 % 12) : hours24;
    const std::wstring& separator = Or(settings.separator, kDefaultSeparator);

    std::wstring time = settings.leadingZero ? TwoDigits(hours) : std::to_wstring(hours);
    time += separator + TwoDigits(totalSeconds / 60 % 60) + separator + TwoDigits(totalSeconds % 60);
    if (!settings.twelveHour)
        return time;
    const std::wstring& marker = hours24 < 12 ? Or(settings.amText, kDefaultAm) : Or(settings.pmText, kDefaultPm);
    return settings.markerPrefix ? marker + L" " + time : time + L" " + marker;
}

TimeOfDayMs ParseTimeText(const std::wstring& text, const TimeFormatSettings& settings)
{
    if (const auto parsed = TryParse(text, settings))
        return *parsed;
    throw Error(FormatMessageText(L"'%s' is not a valid time", text));
}

TimeOfDayMs ParseStoredTimeText(const std::wstring& text, const TimeFormatSettings& settings)
{
    try {
        return ParseTimeText(text, settings);
    } catch (const Error&) {
        for (const wchar_t* separator : {L":", L"."}) {
            TimeFormatSettings earlier = settings;
            earlier.separator = separator;
            try {
                return ParseTimeText(text, earlier);
            } catch (const Error&) {
                // the next separator, then the locale's own failure
            }
        }
        throw;
    }
}

std::wstring PickerFormatString(const TimeFormatSettings& settings)
{
    // A time left, not a time of day: no noon, no midnight, no marker.
    const std::wstring separator = QuotedLiteral(Or(settings.separator, kDefaultSeparator));
    const std::wstring hours = settings.leadingZero ? L"HH" : L"H";
    return hours + separator + L"mm" + separator + L"ss";
}

} // namespace core
