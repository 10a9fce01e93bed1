#include "system/process_control.h"

#include "system/modules.h"

namespace sys {

namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

} // namespace

void WindowsProcessControl::LoadDllsOnlyFromSystem()
{
    // Windows 7 has it only with its loader update. Without it only the
    // current directory leaves the search: the program's own folder stays first.
    static const auto setDefault = SystemFunction<SetDefaultDllDirectoriesFn>(L"kernel32.dll",
                                                                              "SetDefaultDllDirectories");
    if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32))
        ::SetDllDirectoryW(L"");
}

void WindowsProcessControl::Terminate()
{
    // The message loop ends after the current message.
    ::PostQuitMessage(0);
}

} // namespace sys
