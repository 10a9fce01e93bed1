#pragma once
// The application object: title, message loop, termination, and the one
// place where a failure leaving a handler becomes the standard error report.
#include <windows.h>

#include <exception>
#include <functional>
#include <string>

namespace platform {

class TApplication {
public:
    std::wstring Title;
    HWND MainWindow = nullptr;
    // Shortcut keys of the main window, whichever of its controls has the focus.
    HACCEL Accelerators = nullptr;

    void Initialize();
    // Runs the message loop until the application is asked to terminate
    // or the main window is gone.
    int Run();
    // Posts the quit message: the loop ends after the current message.
    void Terminate();
    // Runs after each message the loop has handled. WM_TIMER comes only when
    // no other message waits, so a queue kept busy would hold a timer back.
    std::function<void()> AfterMessage;

    // The standard error report for the exception in flight.
    void HandleException() noexcept;
    void ShowException(const std::exception& error) noexcept;

    // The report's message box; tests replace it to watch reports.
    using ReportFn = void (*)(HWND owner, const std::wstring& text, const std::wstring& title);
    ReportFn Report = nullptr;
};

extern TApplication Application;

// The simple message dialog: modal, one OK button, the application title.
void ShowMessage(const std::wstring& text);

// Runs a handler; a failure leaving it goes to the standard error report,
// so that no exception crosses a Win32 callback.
template <typename F>
void Guarded(F&& handler) noexcept
{
    try {
        handler();
    } catch (...) {
        Application.HandleException();
    }
}

} // namespace platform
