#include "ui/kit/win_control.h"

#include "system/system_error.h"
#include "system/window_messages.h"

namespace ui::kit {

LOGFONTW DescribeFont(const FontDescription& font)
{
    LOGFONTW lf{};
    lf.lfHeight = font.height;
    lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    lstrcpynW(lf.lfFaceName, font.face.c_str(), LF_FACESIZE);
    return lf;
}

void TWinControl::CreateChild(const wchar_t* className, const wchar_t* text, DWORD style, HWND parent, int id)
{
    // Placed and given a font with the window's scale.
    ::SetLastError(ERROR_SUCCESS); // a failure may set no error code of its own
    handle_ = ::CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (!handle_)
        throw sys::SystemError(::GetLastError());
    ::SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    original_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWinControl::SubclassProc)));
}

TWinControl::~TWinControl()
{
    Unsubclass();
}

// Whichever is destroyed first, the window or this object, ends the subclass.
void TWinControl::Unsubclass()
{
    if (!handle_)
        return;
    if (::GetWindowLongPtrW(handle_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&TWinControl::SubclassProc))
        ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    handle_ = nullptr;
}

void TWinControl::BeforeMessage(UINT, WPARAM, LPARAM) {}

LRESULT CALLBACK TWinControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TWinControl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return ::DefWindowProcW(window, message, wParam, lParam);
    const WNDPROC original = self->original_;
    if (message == WM_NCDESTROY) {
        self->Unsubclass();
    } else if (message == WM_GETOBJECT && !self->askedForObject_) {
        self->askedForObject_ = true;
        ::SendMessageW(::GetParent(window), sys::kFirstAccessibleRequest, 0, reinterpret_cast<LPARAM>(window));
    } else {
        self->BeforeMessage(message, wParam, lParam);
    }
    return ::CallWindowProcW(original, window, message, wParam, lParam);
}

RECT TWinControl::BoundsRect() const
{
    RECT r{};
    ::GetWindowRect(handle_, &r);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(handle_), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    ::SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::SetFont(HFONT font)
{
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

} // namespace ui::kit
