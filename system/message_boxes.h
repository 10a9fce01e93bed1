#pragma once
// Message boxes.
#include <windows.h>

#include "system/dialogs.h"

namespace platform {

class MessageBoxes final : public Dialogs {
public:
    void ShowMessage(HWND owner, const std::wstring& text, const std::wstring& title) override;
    void ShowError(HWND owner, const std::wstring& text, const std::wstring& title) override;
};

} // namespace platform
