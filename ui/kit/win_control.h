#pragma once
// What the windowed controls share: a child window of the form, its place
// and its font.
#include <windows.h>

#include <string>

#include "system/unique_handle.h"

namespace ui::kit {

struct FontDescription {
    std::wstring face = L"Tahoma";
    int height = -11;
    bool bold = false;
};

LOGFONTW DescribeFont(const FontDescription& font);

class TWinControl {
public:
    TWinControl() = default;
    TWinControl(const TWinControl&) = delete;
    TWinControl& operator=(const TWinControl&) = delete;
    // Restores the window's own procedure, should the window outlive this.
    virtual ~TWinControl();
    HWND Handle() const { return handle_; }
    // In the parent's client coordinates.
    RECT BoundsRect() const;
    void SetBounds(int left, int top, int width, int height);
    void SetFont(HFONT font);
    // A disabled control takes no input and is drawn greyed.
    void SetEnabled(bool enabled) { ::EnableWindow(handle_, enabled ? TRUE : FALSE); }

protected:
    // A child window whose id is its command or control id, with this
    // control's procedure in front of the window's own until the window or
    // this object goes, whichever first; throws the system's failure when the
    // window can't be made. Plain window-procedure subclassing:
    // under Wine the comctl32 kind costs server round trips on every message.
    void CreateChild(const wchar_t* className, const wchar_t* text, DWORD style, HWND parent, int id);
    // A message on its way to the window's own procedure.
    virtual void BeforeMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND handle_ = nullptr;

private:
    static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM);
    void Unsubclass();

    WNDPROC original_ = nullptr;
    bool askedForObject_ = false;
};

} // namespace ui::kit
