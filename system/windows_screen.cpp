#include "system/windows_screen.h"

#include "system/display.h"
#include "system/modules.h"

namespace platform {

namespace {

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

} // namespace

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
    return platform::TextWidths(window, font, texts);
}

} // namespace platform
