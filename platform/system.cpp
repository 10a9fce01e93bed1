#include "platform/system.h"

#include "countdown/remembered_time.h"
#include "platform/accessibility.h"
#include "platform/application.h"
#include "platform/display.h"
#include "platform/locale_settings.h"
#include "platform/modules.h"

namespace platform {

namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
using GetThreadDpiAwarenessContextFn = HANDLE(WINAPI*)();
using GetAwarenessFromDpiAwarenessContextFn = int(WINAPI*)(HANDLE);
constexpr int kPerMonitorAware = 2; // DPI_AWARENESS_PER_MONITOR_AWARE

// Whether this thread sees physical pixels, as the window manager's frame
// bounds are given: not where the user's compatibility settings override the
// manifest's scaling.
bool SeesPhysicalPixels()
{
    static const auto context =
        SystemFunction<GetThreadDpiAwarenessContextFn>(L"user32.dll", "GetThreadDpiAwarenessContext");
    static const auto awareness =
        SystemFunction<GetAwarenessFromDpiAwarenessContextFn>(L"user32.dll", "GetAwarenessFromDpiAwarenessContext");
    return context && awareness && awareness(context()) == kPerMonitorAware;
}
constexpr DWORD kExtendedFrameBounds = 9; // DWMWA_EXTENDED_FRAME_BOUNDS
using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

} // namespace

std::uint64_t SystemClock::UnbiasedTime()
{
    ULONGLONG now = 0;
    ::QueryUnbiasedInterruptTime(&now);
    return now;
}

void WindowsShell::OpenAddress(HWND owner, const std::wstring& address)
{
    // The shell is loaded on the first click, not before the first paint.
    static SystemLibrary shell32(L"shell32.dll");
    const auto shellExecute = shell32.Function<ShellExecuteFn>("ShellExecuteW");
    // Nothing is reported when no handler opens it.
    if (shellExecute)
        shellExecute(owner, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool WindowsShell::RunsElevated()
{
    return ProcessRunsElevated();
}

std::unique_ptr<DesktopShell> WindowsShell::ReachDesktopShell()
{
    return platform::ReachDesktopShell();
}

void MessageBoxes::ShowMessage(HWND owner, const std::wstring& text, const std::wstring& title)
{
    ::MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK);
}

void MessageBoxes::ShowError(HWND owner, const std::wstring& text, const std::wstring& title)
{
    ::MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

HWND WindowsForeground::ForegroundWindow()
{
    return ::GetForegroundWindow();
}

bool WindowsForeground::BringToFront(HWND window)
{
    return ::SetForegroundWindow(window) != FALSE;
}

RegistryPath UserSettings::RememberedTimeKey()
{
    return {HKEY_CURRENT_USER, countdown::kRememberedTimePath};
}

TimeFormatSettings UserSettings::TimeSettings()
{
    return ReadTimeFormatSettings();
}

bool UserSettings::HighContrast()
{
    return HighContrastOn();
}

ScreenRect Monitors::PrimaryWorkArea()
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    HMONITOR primary = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (!primary || !::GetMonitorInfoW(primary, &info))
        return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

int Monitors::WindowDpi(HWND window)
{
    return platform::WindowDpi(window);
}

ScreenRect Monitors::VisibleFrame(HWND window)
{
    RECT frame{};
    ::GetWindowRect(window, &frame);
    if (!SeesPhysicalPixels())
        return {frame.left, frame.top, frame.right, frame.bottom};
    // Loaded once a window shows, not before the first paint.
    static SystemLibrary dwmapi(L"dwmapi.dll");
    const auto attribute = dwmapi.Function<DwmGetWindowAttributeFn>("DwmGetWindowAttribute");
    RECT drawn{};
    if (attribute && SUCCEEDED(attribute(window, kExtendedFrameBounds, &drawn, sizeof(drawn)))
        && drawn.right > drawn.left && drawn.bottom > drawn.top)
        frame = drawn;
    return {frame.left, frame.top, frame.right, frame.bottom};
}

UniqueFont Monitors::MakeFont(const LOGFONTW& description)
{
    return UniqueFont(::CreateFontIndirectW(&description));
}

std::vector<int> Monitors::TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts)
{
    const WindowDC dc(window);
    std::vector<int> widths(texts.size(), -1);
    if (!dc)
        return widths;
    const SelectGuard select(dc.get(), font);
    for (size_t i = 0; i < texts.size(); ++i) {
        SIZE extent{};
        if (::GetTextExtentPoint32W(dc.get(), texts[i].c_str(), static_cast<int>(texts[i].size()), &extent))
            widths[i] = extent.cx;
    }
    return widths;
}

void WindowsSession::LoadDllsOnlyFromSystem()
{
    // Windows 7 has it only with its loader update. Without it only the
    // current directory leaves the search: the program's own folder stays first.
    static const auto setDefault =
        SystemFunction<SetDefaultDllDirectoriesFn>(L"kernel32.dll", "SetDefaultDllDirectories");
    if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32))
        ::SetDllDirectoryW(L"");
}

void WindowsSession::Terminate()
{
    Application.Terminate();
}

void WindowsSession::AllowMessageFromShell(HWND window, UINT message)
{
    // Without it the message only doesn't come: nothing to report.
    ::ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr);
}

void WindowsSession::WatchSuspendResume(HWND window)
{
    suspendResume_ = SuspendResumeRegistration(window);
}

void WindowsSession::SetAccessibleName(HWND control, const std::wstring& name)
{
    platform::SetAccessibleName(control, name);
}

System WindowsSystem::Roles()
{
    return {clock_,      windows_,  processes_, shell_,   dialogs_, taskbar_,
            foreground_, settings_, screen_,    session_, notifications_};
}

} // namespace platform
