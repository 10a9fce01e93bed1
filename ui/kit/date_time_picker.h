#pragma once
// Shows and edits a time of day; the date part never changes.
#include <windows.h>

#include <string>

#include "core/time_text.h"
#include "ui/kit/win_control.h"

namespace platform {

class TDateTimePicker : public TWinControl {
public:
    void Create(HWND parent, int id, const SYSTEMTIME& initial);
    TimeOfDayMs Time() const;
    void SetTime(TimeOfDayMs time);
    SYSTEMTIME DateTime() const;
    void SetFormat(const std::wstring& format);
};

} // namespace platform
