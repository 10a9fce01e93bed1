#include "ui/kit/bit_btn.h"

#include <commctrl.h>

#include "ui/kit/glyphs.h"

namespace ui::kit {

void TBitBtn::Create(HWND parent, int id, const std::wstring& caption)
{
    CreateChild(WC_BUTTONW, caption.c_str(), WS_TABSTOP | BS_PUSHBUTTON, parent, id);
}

void TBitBtn::LoadGlyph(HINSTANCE instance, int resourceId, int numGlyphs, int margin)
{
    int size = 16;
    sys::UniqueImageList glyphs = LoadGlyphStrip(instance, resourceId, numGlyphs, size);
    if (!glyphs)
        return;
    // One image per button state: normal, hot, pressed, disabled, default, stylus-hot.
    // Copied inside the list: going through icons cost some 10 ms under Wine.
    if (numGlyphs >= 2) {
        const int grey = 1, disabled = 3;
        ::ImageList_SetImageCount(glyphs.get(), 6);
        ::ImageList_Copy(glyphs.get(), disabled, glyphs.get(), grey, ILCF_MOVE);
        for (int state : {1, 2, 4, 5})
            ::ImageList_Copy(glyphs.get(), state, glyphs.get(), 0, ILCF_MOVE);
    }
    BUTTON_IMAGELIST images{};
    images.himl = glyphs.get();
    images.margin = {margin, 0, 0, 0};
    images.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
    ::SendMessageW(handle_, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    // The button no longer draws from the old pictures: they can be destroyed.
    glyphs_ = std::move(glyphs);
}

} // namespace ui::kit
