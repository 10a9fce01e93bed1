#include "core/countdown/warning_text.h"

#include <algorithm>

namespace core {

namespace {

// Time left is a duration: "0:04:59" whatever the user's time format.
const TimeFormatSettings kTimeLeft{false, false, false, L"", L"", L":", L"."};

const wchar_t kWarningBefore[] = L"O 1 minútu bude ukončený program ";
const wchar_t kWarningAfter[] = L". Uložte si prácu.";
const wchar_t kClosing[] = L"Halvetor: zatváram ";

bool IsHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

} // namespace

std::wstring Shortened(const std::wstring& text, std::size_t maxChars)
{
    if (text.size() <= maxChars)
        return text;
    if (maxChars == 0)
        return {};
    std::size_t keep = maxChars - 1;
    if (keep > 0 && IsHighSurrogate(text[keep - 1]))
        --keep;
    return text.substr(0, keep) + L'…';
}

std::wstring IconTip(TimeOfDayMs left, const std::wstring& entry)
{
    std::wstring tip = std::wstring(kWarningTitle) + L": " + FormatTimeText(left, kTimeLeft);
    if (entry.empty())
        return tip;
    tip += L", ";
    return tip + Shortened(entry, kTipMaxChars - tip.size());
}

std::wstring ClosingTip(const std::wstring& entry, std::optional<std::int64_t> forceInMs)
{
    std::wstring after;
    if (forceInMs)
        after = L", ukončím o " + std::to_wstring((std::max<std::int64_t>(*forceInMs, 0) + 999) / 1000) + L" s";
    return kClosing + Shortened(entry, kTipMaxChars - (std::size(kClosing) - 1) - after.size()) + after;
}

std::wstring WarningText(const std::wstring& entry)
{
    const std::size_t room = kWarningMaxChars - (std::size(kWarningBefore) - 1) - (std::size(kWarningAfter) - 1);
    return kWarningBefore + Shortened(entry, room) + kWarningAfter;
}

} // namespace core
