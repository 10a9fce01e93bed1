#include "system/dialogs.h"

namespace sys {

void MessageBoxes::ShowMessage(HWND owner, const std::wstring& text, const std::wstring& title)
{
    ::MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK);
}

void MessageBoxes::ShowError(HWND owner, const std::wstring& text, const std::wstring& title)
{
    ::MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

} // namespace sys
