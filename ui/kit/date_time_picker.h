#pragma once
// Shows and edits a time of day; the date part never changes.
#include <windows.h>

#include <string>

#include "core/time_text.h"
#include "ui/kit/win_control.h"

namespace ui::kit {

class TDateTimePicker : public TWinControl {
public:
    void Create(HWND parent, int id, const SYSTEMTIME& initial);
    core::TimeOfDayMs Time() const;
    void SetTime(core::TimeOfDayMs time);
    void SetFormat(const std::wstring& format);

private:
    SYSTEMTIME DateTime() const;
};

} // namespace ui::kit
