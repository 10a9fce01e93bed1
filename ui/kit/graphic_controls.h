#pragma once
// Controls with no window of their own: the form paints them and routes the
// mouse to them. They take no focus and are not in the tab order.
#include <windows.h>

#include <string>

#include "system/unique_handle.h"

namespace ui::kit {

class TGraphicControl {
public:
    virtual ~TGraphicControl() = default;
    RECT BoundsRect() const { return {Left, Top, Left + Width, Top + Height}; }
    virtual void Paint(HDC dc) = 0;
    // The mouse is routed only to controls that take it.
    virtual bool TakesMouse() const { return false; }
    virtual void MouseDown() {}
    // Returns whether this was a click: pressed and released over the control.
    virtual bool MouseUp(bool inside)
    {
        (void)inside;
        return false;
    }
    virtual void MouseHover(bool inside) { (void)inside; }

    // The form's window, which paints the control.
    HWND Parent = nullptr;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    // What a click sends the form, as a button's click would; 0 for none.
    WORD CommandId = 0;

protected:
    void Invalidate() const;
};

class TLabel : public TGraphicControl {
public:
    void Paint(HDC dc) override;
    std::wstring Caption;
    HFONT Font = nullptr;
};

// A flat picture button: the glyph is drawn with the bottom-left pixel's
// colour left out; a frame shows while the mouse is over it or presses it.
class TJvTransparentButton : public TGraphicControl {
public:
    void LoadGlyph(HINSTANCE instance, int resourceId, int numGlyphs);
    void Paint(HDC dc) override;
    bool TakesMouse() const override { return true; }
    void MouseDown() override;
    bool MouseUp(bool inside) override;
    void MouseHover(bool inside) override;

private:
    sys::UniqueImageList glyphs_;
    int glyphSize_ = 16;
    bool pressed_ = false;
    bool hot_ = false;
};

} // namespace ui::kit
