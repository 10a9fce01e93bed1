#include "platform/bit_btn.h"

#include <commctrl.h>

#include "platform/glyphs.h"

namespace platform {

void TBitBtn::Create(HWND parent, int id, const std::wstring& caption)
{
    CreateChild(WC_BUTTONW, caption.c_str(), WS_TABSTOP | BS_PUSHBUTTON, parent, id);
}

void TBitBtn::LoadGlyph(HINSTANCE instance, int resourceId, int numGlyphs, int margin)
{
    int size = 16;
    UniqueImageList glyphs = LoadGlyphStrip(instance, resourceId, numGlyphs, size);
    if (!glyphs)
        return;
    // One image per button state: normal, hot, pressed, disabled, default, stylus-hot.
    if (numGlyphs >= 2) {
        const int disabled = 1;
        const UniqueIcon normal(::ImageList_GetIcon(glyphs.get(), 0, ILD_TRANSPARENT));
        const UniqueIcon grey(::ImageList_GetIcon(glyphs.get(), disabled, ILD_TRANSPARENT));
        ::ImageList_RemoveAll(glyphs.get());
        for (HICON icon : {normal.get(), normal.get(), normal.get(), grey.get(), normal.get(), normal.get()})
            ::ImageList_ReplaceIcon(glyphs.get(), -1, icon);
    }
    BUTTON_IMAGELIST images{};
    images.himl = glyphs.get();
    images.margin = {margin, 0, 0, 0};
    images.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
    ::SendMessageW(handle_, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    // The button no longer draws from the old pictures: they can go.
    glyphs_ = std::move(glyphs);
}

} // namespace platform
