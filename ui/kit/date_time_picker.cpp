#include "ui/kit/date_time_picker.h"

#include <commctrl.h>

namespace ui::kit {

namespace {

constexpr SYSTEMTIME ToSystemTime(const SYSTEMTIME& date, core::TimeOfDayMs time)
{
    SYSTEMTIME st = date;
    st.wHour = static_cast<WORD>(time / 3'600'000);
    st.wMinute = static_cast<WORD>(time / 60'000 % 60);
    st.wSecond = static_cast<WORD>(time / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(time % 1000);
    return st;
}

} // namespace

void TDateTimePicker::Create(HWND parent, int id, const SYSTEMTIME& initial)
{
    CreateChild(DATETIMEPICK_CLASSW, L"", WS_TABSTOP | DTS_TIMEFORMAT, parent, id);
    SYSTEMTIME st = initial;
    DateTime_SetSystemtime(handle_, GDT_VALID, &st);
}

SYSTEMTIME TDateTimePicker::DateTime() const
{
    SYSTEMTIME st{};
    DateTime_GetSystemtime(handle_, &st);
    return st;
}

core::TimeOfDayMs TDateTimePicker::Time() const
{
    const SYSTEMTIME st = DateTime();
    return ((st.wHour * 60 + st.wMinute) * 60 + st.wSecond) * core::TimeOfDayMs{1000} + st.wMilliseconds;
}

void TDateTimePicker::SetTime(core::TimeOfDayMs time)
{
    SYSTEMTIME st = ToSystemTime(DateTime(), time);
    DateTime_SetSystemtime(handle_, GDT_VALID, &st);
}

void TDateTimePicker::SetFormat(const std::wstring& format)
{
    DateTime_SetFormat(handle_, format.c_str());
}

} // namespace ui::kit
