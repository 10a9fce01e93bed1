#pragma once
// The message dialog and the standard error report.
#include <windows.h>

#include <string>

namespace sys {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The simple message dialog: one OK button.
    virtual void ShowMessage(HWND owner, const std::wstring& text, const std::wstring& title) = 0;
    // The standard error report: the error icon.
    virtual void ShowError(HWND owner, const std::wstring& text, const std::wstring& title) = 0;
};

// Message boxes.
class MessageBoxes final : public Dialogs {
public:
    void ShowMessage(HWND owner, const std::wstring& text, const std::wstring& title) override;
    void ShowError(HWND owner, const std::wstring& text, const std::wstring& title) override;
};

} // namespace sys
