#include "platform/application.h"

#include <commctrl.h>

#include "platform/error.h"

namespace platform {

TApplication Application;

namespace {

void ShowErrorBox(HWND owner, const std::wstring& text, const std::wstring& title)
{
    ::MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

// Dialogs are owned by the main window so that they are modal to it.
HWND DialogOwner()
{
    HWND main = Application.MainWindow;
    return main && ::IsWindow(main) ? main : nullptr;
}

} // namespace

void TApplication::Initialize()
{
    INITCOMMONCONTROLSEX init{};
    init.dwSize = sizeof(init);
    init.dwICC = ICC_STANDARD_CLASSES | ICC_DATE_CLASSES;
    ::InitCommonControlsEx(&init);
}

int TApplication::Run()
{
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Taken before a control can turn them into anything else (F1 into WM_HELP).
        if (MainWindow && Accelerators && ::TranslateAcceleratorW(MainWindow, Accelerators, &msg))
            continue;
        // Tab and arrow keys move between the window's controls.
        if (!MainWindow || !::IsDialogMessageW(MainWindow, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (AfterMessage)
            AfterMessage();
    }
    return 0;
}

void TApplication::Terminate()
{
    ::PostQuitMessage(0);
}

void TApplication::HandleException() noexcept
{
    try {
        throw;
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(Error(L"Unexpected failure"));
    }
}

void TApplication::ShowException(const std::exception& error) noexcept
{
    try {
        std::wstring message;
        if (const auto* own = dynamic_cast<const Error*>(&error))
            message = own->message();
        else {
            const char* what = error.what();
            message.assign(what, what + std::char_traits<char>::length(what));
        }
        (Report ? Report : ShowErrorBox)(DialogOwner(), ErrorReportText(message), Title);
    } catch (...) {
        // Out of memory while reporting: nothing sensible is left to show.
    }
}

void ShowMessage(const std::wstring& text)
{
    ::MessageBoxW(DialogOwner(), text.c_str(), Application.Title.c_str(), MB_OK);
}

} // namespace platform
