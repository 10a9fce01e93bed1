#include "system/window_list.h"

#include <windows.h>

#include <algorithm>

#include "system/modules.h"

namespace sys {

namespace {

constexpr int kTitleBuffer = 255; // titles are cut to 254 characters
constexpr int kClassBuffer = 64;
// The window of a store app inside its frame.
const wchar_t kAppWindowClass[] = L"Windows.UI.Core.CoreWindow";

struct Enumeration {
    const std::vector<core::ProcessId>& detailsFor;
    DesktopWindows& windows;
    std::vector<core::TitledWindow> found;
};

BOOL CALLBACK AddTitledWindow(HWND window, LPARAM context) noexcept
{
    auto& enumeration = *reinterpret_cast<Enumeration*>(context);
    wchar_t title[kTitleBuffer] = {};
    const int length = ::GetWindowTextW(window, title, kTitleBuffer);
    // Untitled windows are skipped before their owner is read.
    if (length <= 0)
        return TRUE;
    try {
        // Read for each window: a console window reports the program in it,
        // not the host process whose thread made it.
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        core::TitledWindow titled{reinterpret_cast<core::WindowId>(window),
                                  std::wstring(title, static_cast<size_t>(length)), owner, std::nullopt};
        if (owner != 0 && std::binary_search(enumeration.detailsFor.begin(), enumeration.detailsFor.end(), owner))
            titled.details = enumeration.windows.Details(titled.window);
        enumeration.found.push_back(std::move(titled));
        return TRUE;
    } catch (...) {
        // Out of memory: no exception may cross EnumWindows. The list so far stands.
        return FALSE;
    }
}

// A window its program keeps out of sight (DWM_CLOAKED_APP), or cloaked with
// its owner; one on another virtual desktop (the shell's cloak) is the user's.
bool CloakedByItsProgram(HWND window)
{
    using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
    static SystemLibrary dwmapi(L"dwmapi.dll");
    const auto attribute = dwmapi.Function<DwmGetWindowAttributeFn>("DwmGetWindowAttribute");
    constexpr DWORD kCloaked = 14; // DWMWA_CLOAKED, from Windows 8 on
    constexpr DWORD kByApp = 0x1, kInherited = 0x4;
    DWORD cloaked = 0;
    if (!attribute || FAILED(attribute(window, kCloaked, &cloaked, sizeof(cloaked))))
        return false;
    return (cloaked & (kByApp | kInherited)) != 0;
}

// Its close button greyed out (a class without one, CS_NOCLOSE, or the
// close disabled in its window menu), as Windows draws its title bar:
// read from the title bar's state, without a message to the window.
bool CloseGreyed(HWND window)
{
    TITLEBARINFO title{};
    title.cbSize = sizeof(title);
    constexpr int kCloseButton = 5;
    return ::GetTitleBarInfo(window, &title) && (title.rgstate[kCloseButton] & STATE_SYSTEM_UNAVAILABLE) != 0;
}

core::WindowState StateOf(HWND window)
{
    core::WindowState state;
    state.window = reinterpret_cast<core::WindowId>(window);
    // Read from the window: a console window reports its console's first process.
    DWORD owner = 0;
    if (!::IsWindow(window) || !::GetWindowThreadProcessId(window, &owner))
        return state;
    state.exists = true;
    state.owner = owner;
    wchar_t className[kClassBuffer] = {};
    const int length = ::GetClassNameW(window, className, kClassBuffer);
    state.className.assign(className, static_cast<size_t>(std::max(length, 0)));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    state.visible = ::IsWindowVisible(window) != FALSE;
    state.enabled = ::IsWindowEnabled(window) != FALSE;
    state.closeGreyed = CloseGreyed(window);
    // IsHungAppWindow sends nothing: Windows judges from the thread's state.
    state.hung = ::IsHungAppWindow(window) != FALSE;
    state.cloakedByApp = CloakedByItsProgram(window);
    state.toolWindow = (exStyle & WS_EX_TOOLWINDOW) != 0;
    state.appWindow = (exStyle & WS_EX_APPWINDOW) != 0;
    state.owned = ::GetWindow(window, GW_OWNER) != nullptr;
    return state;
}

struct OwnedBy {
    DWORD owner;
    std::vector<core::WindowState> found;
};

BOOL CALLBACK AddWindowOf(HWND window, LPARAM context) noexcept
{
    auto& of = *reinterpret_cast<OwnedBy*>(context);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != of.owner)
        return TRUE;
    try {
        of.found.push_back(StateOf(window));
        return TRUE;
    } catch (...) {
        // Out of memory: no exception may cross EnumWindows. Those found so far are asked to close.
        return FALSE;
    }
}

} // namespace

core::TitledWindows DesktopWindows::Titled(const std::vector<core::ProcessId>& detailsFor)
{
    std::vector<core::ProcessId> sorted = detailsFor;
    std::sort(sorted.begin(), sorted.end());
    Enumeration enumeration{sorted, *this, {}};
    const bool complete = ::EnumWindows(AddTitledWindow, reinterpret_cast<LPARAM>(&enumeration)) != FALSE;
    return {std::move(enumeration.found), complete};
}

core::WindowDetails DesktopWindows::Details(core::WindowId id)
{
    const auto window = reinterpret_cast<HWND>(id);
    core::WindowDetails details;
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

core::WindowState DesktopWindows::State(core::WindowId window)
{
    return StateOf(reinterpret_cast<HWND>(window));
}

std::vector<core::WindowState> DesktopWindows::TopLevelOf(core::ProcessId owner)
{
    OwnedBy of{owner, {}};
    // If the enumeration stops part way, those found are asked to close; what
    // they leave is ended at the grace.
    ::EnumWindows(AddWindowOf, reinterpret_cast<LPARAM>(&of));
    return std::move(of.found);
}

bool DesktopWindows::AskToClose(core::WindowId window)
{
    // Posted, never sent: a program that doesn't respond must not block Halvetor.
    if (::PostMessageW(reinterpret_cast<HWND>(window), WM_CLOSE, 0, 0))
        return true;
    // A window gone meanwhile is closing anyway; refused is a window of a
    // program above this one's integrity, or a full queue.
    return ::GetLastError() == ERROR_INVALID_WINDOW_HANDLE;
}

} // namespace sys
