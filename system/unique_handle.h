#pragma once
// Ownership of Win32 handles: one small template, one traits type per kind.
#include <windows.h>
#include <commctrl.h>
#include <utility>

namespace sys {

template <typename Traits>
class UniqueHandle {
public:
    using pointer = typename Traits::pointer;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(pointer value) noexcept : value_(value) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    pointer get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return value_ != Traits::invalid(); }

    pointer release() noexcept { return std::exchange(value_, Traits::invalid()); }
    // The slot for a call's out-parameter: the handle owned until now is released first.
    pointer* put() noexcept
    {
        reset();
        return &value_;
    }
    void reset(pointer value = Traits::invalid()) noexcept
    {
        const pointer old = std::exchange(value_, value);
        if (old != Traits::invalid())
            Traits::close(old);
    }

private:
    pointer value_ = Traits::invalid();
};

// Most handles are null when absent and released by one function.
template <typename T, auto Close>
struct NullTraits {
    using pointer = T;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { Close(h); }
};

// Toolhelp snapshots and files signal failure with INVALID_HANDLE_VALUE.
struct FileHandleTraits {
    using pointer = HANDLE;
    static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(pointer h) noexcept { ::CloseHandle(h); }
};

using UniqueKernelHandle = UniqueHandle<NullTraits<HANDLE, ::CloseHandle>>;
using UniqueProcess = UniqueKernelHandle;
using UniqueSnapshot = UniqueHandle<FileHandleTraits>;
using UniqueFont = UniqueHandle<NullTraits<HFONT, ::DeleteObject>>;
using UniqueBrush = UniqueHandle<NullTraits<HBRUSH, ::DeleteObject>>;
using UniqueBitmap = UniqueHandle<NullTraits<HBITMAP, ::DeleteObject>>;
using UniqueRegKey = UniqueHandle<NullTraits<HKEY, ::RegCloseKey>>;
using UniqueModule = UniqueHandle<NullTraits<HMODULE, ::FreeLibrary>>;
using UniqueImageList = UniqueHandle<NullTraits<HIMAGELIST, ::ImageList_Destroy>>;
using UniqueIcon = UniqueHandle<NullTraits<HICON, ::DestroyIcon>>;
using UniqueWindow = UniqueHandle<NullTraits<HWND, ::DestroyWindow>>;
using UniqueAccelerators = UniqueHandle<NullTraits<HACCEL, ::DestroyAcceleratorTable>>;

// A DC from GetDC belongs to its window: both are kept to release it.
class WindowDC {
public:
    explicit WindowDC(HWND window) noexcept : window_(window), dc_(::GetDC(window)) {}
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    ~WindowDC()
    {
        if (dc_)
            ::ReleaseDC(window_, dc_);
    }
    HDC get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

class PaintDC {
public:
    explicit PaintDC(HWND window) noexcept : window_(window) { dc_ = ::BeginPaint(window, &ps_); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    ~PaintDC() { ::EndPaint(window_, &ps_); }
    HDC get() const noexcept { return dc_; }
    const RECT& area() const noexcept { return ps_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT ps_{};
    HDC dc_ = nullptr;
};

class MemoryDC {
public:
    explicit MemoryDC(HDC compatible) noexcept : dc_(::CreateCompatibleDC(compatible)) {}
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    ~MemoryDC()
    {
        if (dc_)
            ::DeleteDC(dc_);
    }
    HDC get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }

private:
    HDC dc_;
};

// Selects an object into a DC and puts the previous one back.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) noexcept : dc_(dc), old_(::SelectObject(dc, object)) {}
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;
    ~SelectGuard()
    {
        if (old_ && old_ != HGDI_ERROR)
            ::SelectObject(dc_, old_);
    }

private:
    HDC dc_;
    HGDIOBJ old_;
};

} // namespace sys
