#pragma once
// Finding the programs the benchmarks start, and their windows.
#include <windows.h>

#include <string>

namespace bench {

inline std::wstring FullPath(const std::wstring& path)
{
    wchar_t buffer[MAX_PATH] = {};
    ::GetFullPathNameW(path.c_str(), MAX_PATH, buffer, nullptr);
    return buffer;
}

// Whether the window manager keeps a window out of sight (DWMWA_CLOAKED):
// such a window counts as visible to IsWindowVisible.
inline bool Cloaked(HWND window)
{
    using GetAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
    static const auto getAttribute = [] {
        const HMODULE dwmapi = ::LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return dwmapi ? reinterpret_cast<GetAttributeFn>(
                   reinterpret_cast<void*>(::GetProcAddress(dwmapi, "DwmGetWindowAttribute")))
                      : nullptr;
    }();
    DWORD cloaked = 0;
    constexpr DWORD kCloaked = 14; // DWMWA_CLOAKED
    return getAttribute && SUCCEEDED(getAttribute(window, kCloaked, &cloaked, sizeof(cloaked))) && cloaked != 0;
}

// A visible top-level window of that class and process; the class is ours
// alone, so the system finds it in one look-up, not a walk over the crowd.
inline HWND ShownWindowOf(DWORD processId, const wchar_t* className)
{
    for (HWND w = nullptr; (w = ::FindWindowExW(nullptr, w, className, nullptr)) != nullptr;) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(w, &owner);
        if (owner == processId && ::IsWindowVisible(w) && !Cloaked(w))
            return w;
    }
    return nullptr;
}

// Halvetor's program list among the form's children.
inline HWND ListOf(HWND form)
{
    for (HWND w = ::GetWindow(form, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        ::GetClassNameW(w, name, 64);
        // A versioned class name ends in the plain one.
        if (std::wstring(name).ends_with(L"ComboBox"))
            return w;
    }
    return nullptr;
}

} // namespace bench
