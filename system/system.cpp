#include "system/system.h"

#include "core/countdown/remembered_time.h"
#include "system/accessibility.h"
#include "system/display.h"
#include "system/locale_settings.h"
#include "system/modules.h"

namespace platform {

namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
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
constexpr DWORD kCloak = 13;               // DWMWA_CLOAK

// Loaded once a window shows, not before Halvetor's own start.
SystemLibrary& WindowManager()
{
    static SystemLibrary dwmapi(L"dwmapi.dll");
    return dwmapi;
}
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

ScreenRect WindowsScreen::PrimaryWorkArea()
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    HMONITOR primary = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (!primary || !::GetMonitorInfoW(primary, &info))
        return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

int WindowsScreen::WindowDpi(HWND window)
{
    return platform::WindowDpi(window);
}

ScreenRect WindowsScreen::VisibleFrame(HWND window)
{
    RECT frame{};
    ::GetWindowRect(window, &frame);
    if (!SeesPhysicalPixels())
        return {frame.left, frame.top, frame.right, frame.bottom};
    const auto attribute = WindowManager().Function<DwmGetWindowAttributeFn>("DwmGetWindowAttribute");
    RECT drawn{};
    if (attribute && SUCCEEDED(attribute(window, kExtendedFrameBounds, &drawn, sizeof(drawn)))
        && drawn.right > drawn.left && drawn.bottom > drawn.top)
        frame = drawn;
    return {frame.left, frame.top, frame.right, frame.bottom};
}

void WindowsScreen::Cloak(HWND window, bool cloaked)
{
    const auto attribute = WindowManager().Function<DwmSetWindowAttributeFn>("DwmSetWindowAttribute");
    const BOOL value = cloaked ? TRUE : FALSE;
    // Refused (Windows 7, no composition): the window shows as it is.
    if (attribute)
        attribute(window, kCloak, &value, sizeof(value));
}

UniqueFont WindowsScreen::MakeFont(const LOGFONTW& description)
{
    return UniqueFont(::CreateFontIndirectW(&description));
}

std::vector<int> WindowsScreen::TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts)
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
    // The message loop ends after the current message.
    ::PostQuitMessage(0);
}

void WindowsSession::AllowMessageFromShell(HWND window, UINT message)
{
    // Without it the message only doesn't come: nothing to report.
    ::ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr);
}

namespace {

class RegisteredSleepWatch final : public SleepWatch {
public:
    explicit RegisteredSleepWatch(HWND window) : registration_(window) {}

private:
    SuspendResumeRegistration registration_;
};

} // namespace

std::unique_ptr<SleepWatch> WindowsSession::WatchSuspendResume(HWND window)
{
    return std::make_unique<RegisteredSleepWatch>(window);
}

void WindowsSession::SetAccessibleName(HWND control, const std::wstring& name)
{
    platform::SetAccessibleName(control, name);
}

System WindowsSystem::Roles()
{
    return {clock_,    windows_,  processes_, shell_,   dialogs_,  taskbar_,
            foreground_, settings_, screen_, session_, consoles_, notifications_};
}

} // namespace platform
