#include "system/modules.h"

namespace sys {

HMODULE SystemLibrary::Get() noexcept
{
    if (!module_) {
        module_.reset(::LoadLibraryExW(name_, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
        // Windows 7 without its loader update refuses the flag: the full path instead.
        if (!module_ && ::GetLastError() == ERROR_INVALID_PARAMETER) {
            wchar_t path[MAX_PATH + 64] = {};
            const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
            if (length > 0 && length < MAX_PATH && ::lstrlenW(name_) < 60) {
                ::lstrcatW(path, L"\\");
                ::lstrcatW(path, name_);
                module_.reset(::LoadLibraryW(path));
            }
        }
    }
    return module_.get();
}

} // namespace sys
