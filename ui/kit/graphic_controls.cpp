#include "ui/kit/graphic_controls.h"

#include "ui/kit/glyphs.h"

namespace ui::kit {

void TGraphicControl::Invalidate() const
{
    if (Parent) {
        const RECT r = BoundsRect();
        ::InvalidateRect(Parent, &r, TRUE);
    }
}

void TLabel::Paint(HDC dc)
{
    sys::SelectGuard font(dc, Font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    RECT r = BoundsRect();
    ::DrawTextW(dc, Caption.c_str(), static_cast<int>(Caption.size()), &r,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
}

void TJvTransparentButton::LoadGlyph(HINSTANCE instance, int resourceId, int numGlyphs)
{
    glyphs_ = LoadGlyphStrip(instance, resourceId, numGlyphs, glyphSize_);
}

void TJvTransparentButton::Paint(HDC dc)
{
    RECT r = BoundsRect();
    if (pressed_ && hot_)
        ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    else if (hot_ || pressed_)
        ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    if (!glyphs_)
        return;
    const int shift = pressed_ && hot_ ? 1 : 0;
    const int x = r.left + (Width - glyphSize_) / 2 + shift;
    const int y = r.top + (Height - glyphSize_) / 2 + shift;
    ::ImageList_Draw(glyphs_.get(), 0, dc, x, y, ILD_TRANSPARENT);
}

void TJvTransparentButton::MouseDown()
{
    pressed_ = true;
    hot_ = true;
    Invalidate();
}

bool TJvTransparentButton::MouseUp(bool inside)
{
    const bool click = pressed_ && inside;
    pressed_ = false;
    hot_ = inside;
    Invalidate();
    return click;
}

void TJvTransparentButton::MouseHover(bool inside)
{
    if (hot_ != inside) {
        hot_ = inside;
        Invalidate();
    }
}

} // namespace ui::kit
