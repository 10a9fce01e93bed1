#pragma once
// What the notification area's icon and the warning a minute before the end
// say. No Windows header here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/time_text.h"

namespace core {

// The most the notification area takes, without the terminating null.
inline constexpr std::size_t kTipMaxChars = 127;
inline constexpr std::size_t kWarningTitleMaxChars = 63;
inline constexpr std::size_t kWarningMaxChars = 255;

inline constexpr wchar_t kWarningTitle[] = L"Halvetor";

// At most maxChars, cut with an ellipsis, never inside a surrogate pair.
std::wstring Shortened(const std::wstring& text, std::size_t maxChars);

// "Halvetor: 0:04:59, Report (edit.exe)": the time left and the entry as the
// list shows it, the entry shortened to fit; without an entry, the time alone.
std::wstring IconTip(TimeOfDayMs left, const std::wstring& entry);

// "Halvetor: zatváram Report (edit.exe), ukončím o 8 s": while the program
// is being closed, and in how many seconds what still runs is ended, rounded
// up; without them once nothing more will be ended. The entry is shortened
// so that the whole tip fits.
std::wstring ClosingTip(const std::wstring& entry, std::optional<std::int64_t> forceInMs = std::nullopt);

// The warning naming the entry, the entry shortened so the whole sentence fits.
std::wstring WarningText(const std::wstring& entry);

} // namespace core
