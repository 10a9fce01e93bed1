#include "system/screen.h"

#include "system/modules.h"
#include "system/unique_handle.h"

namespace sys {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using LoadIconWithScaleDownFn = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);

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
    static const auto context = SystemFunction<GetThreadDpiAwarenessContextFn>(L"user32.dll",
                                                                               "GetThreadDpiAwarenessContext");
    static const auto awareness = SystemFunction<GetAwarenessFromDpiAwarenessContextFn>(
        L"user32.dll", "GetAwarenessFromDpiAwarenessContext");
    return context && awareness && awareness(context()) == kPerMonitorAware;
}
constexpr DWORD kExtendedFrameBounds = 9; // DWMWA_EXTENDED_FRAME_BOUNDS
constexpr DWORD kCloak = 13;              // DWMWA_CLOAK

// Loaded once a window shows, not before Halvetor's own start.
SystemLibrary& WindowManager()
{
    static SystemLibrary dwmapi(L"dwmapi.dll");
    return dwmapi;
}

template <typename Fn>
Fn User32Function(const char* name)
{
    return SystemFunction<Fn>(L"user32.dll", name);
}

int ScreenDpi()
{
    WindowDC screen(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

int SystemDpi()
{
    static const auto getDpiForSystem = User32Function<GetDpiForSystemFn>("GetDpiForSystem");
    const UINT dpi = getDpiForSystem ? getDpiForSystem() : 0;
    return dpi ? static_cast<int>(dpi) : ScreenDpi();
}

int WindowDpi(HWND window)
{
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    const UINT dpi = getDpiForWindow && window ? getDpiForWindow(window) : 0;
    return dpi ? static_cast<int>(dpi) : SystemDpi();
}

int SystemMetricForDpi(int index, int dpi)
{
    static const auto forDpi = User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (forDpi)
        return forDpi(index, static_cast<UINT>(dpi));
    return ::MulDiv(::GetSystemMetrics(index), dpi, SystemDpi());
}

SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi)
{
    static const auto adjustForDpi = User32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    RECT frame{0, 0, clientWidth, clientHeight};
    if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

std::vector<int> TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts)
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

HICON LoadIconOfSize(HINSTANCE instance, int resourceId, int side)
{
    // Only comctl32 version 6, which the manifest brings, exports it; it is loaded already.
    static const auto scaleDown = SystemFunction<LoadIconWithScaleDownFn>(L"comctl32.dll", "LoadIconWithScaleDown");
    HICON icon = nullptr;
    if (scaleDown && SUCCEEDED(scaleDown(instance, MAKEINTRESOURCEW(resourceId), side, side, &icon)))
        return icon;
    // Not shared: a shared load may hand back another size already loaded.
    return static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, side, side, 0));
}

} // namespace

core::ScreenRect WindowsScreen::PrimaryWorkArea()
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    HMONITOR primary = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (!primary || !::GetMonitorInfoW(primary, &info))
        return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

int WindowsScreen::SystemDpi()
{
    return sys::SystemDpi();
}

int WindowsScreen::WindowDpi(HWND window)
{
    return sys::WindowDpi(window);
}

int WindowsScreen::MetricForDpi(int index, int dpi)
{
    return SystemMetricForDpi(index, dpi);
}

UniqueIcon WindowsScreen::IconOfSize(HINSTANCE instance, int resourceId, int side)
{
    return UniqueIcon(LoadIconOfSize(instance, resourceId, side));
}

SIZE WindowsScreen::WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi)
{
    return sys::WindowSizeForClient(clientWidth, clientHeight, style, exStyle, dpi);
}

core::ScreenRect WindowsScreen::VisibleFrame(HWND window)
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
    // A failure (Windows 7, no composition) leaves the window shown as it is.
    if (attribute)
        attribute(window, kCloak, &value, sizeof(value));
}

UniqueFont WindowsScreen::MakeFont(const LOGFONTW& description)
{
    return UniqueFont(::CreateFontIndirectW(&description));
}

std::vector<int> WindowsScreen::TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts)
{
    return sys::TextWidths(window, font, texts);
}

} // namespace sys
