#include "system/windows_shell.h"

#include "system/modules.h"

namespace platform {

namespace {

using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

} // namespace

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

} // namespace platform
