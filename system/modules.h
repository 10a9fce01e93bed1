#pragma once
// Functions looked up at run time, and libraries loaded only from the system
// directory: never from the folder the program was started from.
#include <windows.h>

#include "system/unique_handle.h"

namespace sys {

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

// A library from the system directory, loaded at first use and kept; a failed
// load is tried again at the next use.
class SystemLibrary {
public:
    explicit SystemLibrary(const wchar_t* name) noexcept : name_(name) {}

    HMODULE Get() noexcept;

    template <typename Fn>
    Fn Function(const char* name) noexcept
    {
        HMODULE module = Get();
        return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
    }

private:
    const wchar_t* name_;
    UniqueModule module_;
};

// A function of a system library that is in every process already
// (kernel32, user32, ntdll); null where that Windows lacks it.
template <typename Fn>
Fn SystemFunction(const wchar_t* loadedModule, const char* name) noexcept
{
    HMODULE module = ::GetModuleHandleW(loadedModule);
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

} // namespace sys
