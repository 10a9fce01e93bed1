#include "system/desktop_windows.h"

#include <windows.h>

#include <algorithm>

namespace platform {

namespace {

constexpr int kTitleBuffer = 255; // titles are cut to 254 characters
constexpr int kClassBuffer = 64;
// The window of a store app inside its frame.
const wchar_t kAppWindowClass[] = L"Windows.UI.Core.CoreWindow";

struct Enumeration {
    const std::vector<ProcessId>& detailsFor;
    DesktopWindows& windows;
    std::vector<TitledWindow> found;
};

BOOL CALLBACK AddTitledWindow(HWND window, LPARAM context) noexcept
{
    auto& enumeration = *reinterpret_cast<Enumeration*>(context);
    wchar_t title[kTitleBuffer] = {};
    const int length = ::GetWindowTextW(window, title, kTitleBuffer);
    // Untitled windows are skipped before their owner is asked anything.
    if (length <= 0)
        return TRUE;
    try {
        // Asked of each window: a console window reports the program in it,
        // not the host process whose thread made it.
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        TitledWindow titled{reinterpret_cast<WindowId>(window), std::wstring(title, static_cast<size_t>(length)),
                            owner, std::nullopt};
        if (owner != 0 && std::binary_search(enumeration.detailsFor.begin(), enumeration.detailsFor.end(), owner))
            titled.details = enumeration.windows.Details(titled.window);
        enumeration.found.push_back(std::move(titled));
        return TRUE;
    } catch (...) {
        // Out of memory: no exception may cross EnumWindows. The list so far stands.
        return FALSE;
    }
}

} // namespace

TitledWindows DesktopWindows::Titled(const std::vector<ProcessId>& detailsFor)
{
    std::vector<ProcessId> sorted = detailsFor;
    std::sort(sorted.begin(), sorted.end());
    Enumeration enumeration{sorted, *this, {}};
    const bool complete = ::EnumWindows(AddTitledWindow, reinterpret_cast<LPARAM>(&enumeration)) != FALSE;
    return {std::move(enumeration.found), complete};
}

WindowDetails DesktopWindows::Details(WindowId id)
{
    const auto window = reinterpret_cast<HWND>(id);
    WindowDetails details;
    wchar_t className[kClassBuffer] = {};
    const int length = ::GetClassNameW(window, className, kClassBuffer);
    details.className.assign(className, static_cast<size_t>(std::max(length, 0)));
    DWORD appOwner = 0;
    if (HWND app = ::FindWindowExW(window, nullptr, kAppWindowClass, nullptr))
        ::GetWindowThreadProcessId(app, &appOwner);
    // Minimised, a store app's window leaves its frame and stands alone,
    // titled as the frame; a frame left behind by a closed app is not minimised.
    if (appOwner == 0 && ::IsIconic(window)) {
        wchar_t title[kTitleBuffer] = {};
        ::GetWindowTextW(window, title, kTitleBuffer);
        DWORD frameOwner = 0;
        ::GetWindowThreadProcessId(window, &frameOwner);
        for (HWND app = ::FindWindowExW(nullptr, nullptr, kAppWindowClass, title); app && appOwner == 0;
             app = ::FindWindowExW(nullptr, app, kAppWindowClass, title)) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(app, &owner);
            if (owner != frameOwner)
                appOwner = owner;
        }
    }
    details.appOwner = appOwner;
    return details;
}

} // namespace platform
