#include "ui/kit/glyphs.h"

namespace ui::kit {

sys::UniqueImageList LoadGlyphStrip(HINSTANCE instance, int resourceId, int numGlyphs, int& frameSize)
{
    sys::UniqueBitmap strip(static_cast<HBITMAP>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!strip)
        return {};
    BITMAP info{};
    ::GetObjectW(strip.get(), sizeof(info), &info);
    frameSize = info.bmWidth / (numGlyphs > 0 ? numGlyphs : 1);

    COLORREF transparent = 0;
    {
        sys::MemoryDC dc(nullptr);
        sys::SelectGuard select(dc.get(), strip.get());
        transparent = ::GetPixel(dc.get(), 0, info.bmHeight - 1);
    }
    sys::UniqueImageList list(::ImageList_Create(frameSize, info.bmHeight, ILC_COLOR24 | ILC_MASK, numGlyphs, 0));
    if (list)
        ::ImageList_AddMasked(list.get(), strip.get(), transparent);
    return list;
}

} // namespace ui::kit
