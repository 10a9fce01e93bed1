#pragma once
// What the windowed controls share: a child window of the form, its place
// and its font.
#include <windows.h>

#include <string>

#include "platform/unique_handle.h"

namespace platform {

struct FontDescription {
    std::wstring face = L"Tahoma";
    int height = -11;
    bool bold = false;
};

LOGFONTW DescribeFont(const FontDescription& font);

class TWinControl {
public:
    virtual ~TWinControl() = default;
    HWND Handle() const { return handle_; }
    // In the parent's client coordinates.
    RECT BoundsRect() const;
    void SetBounds(int left, int top, int width, int height);
    void SetFont(HFONT font);
    std::wstring Hint; // kept, never shown: no tooltips

protected:
    // A child window whose id is its command or control id.
    void CreateChild(const wchar_t* className, const wchar_t* text, DWORD style, HWND parent, int id);

    HWND handle_ = nullptr;
};

} // namespace platform
