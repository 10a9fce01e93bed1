#include "system/system_error.h"

#include <string>

#include "system/unique_handle.h"

namespace sys {

namespace {

using UniqueLocal = UniqueHandle<NullTraits<wchar_t*, ::LocalFree>>;

} // namespace

core::Error SystemError(DWORD code)
{
    if (code != ERROR_SUCCESS) {
        // Owned before anything can throw: the copy into a string may.
        UniqueLocal text;
        const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                                  | FORMAT_MESSAGE_IGNORE_INSERTS,
                                              nullptr, code, 0, reinterpret_cast<wchar_t*>(text.put()), 0, nullptr);
        if (!length)
            text.release(); // not a buffer after a failed call: nothing to free
        if (length && text) {
            std::wstring message(text.get(), length);
            while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
                message.pop_back();
            if (!message.empty())
                return core::Error(message);
        }
    }
    return core::Error(L"A call to an OS function failed");
}

} // namespace sys
