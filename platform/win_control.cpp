#include "platform/win_control.h"

namespace platform {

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
    handle_ = ::CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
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

} // namespace platform
