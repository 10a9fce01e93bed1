#pragma once
// A push button with a picture beside its text. A click reaches the form as
// its id's command.
#include <windows.h>

#include <string>

#include "system/unique_handle.h"
#include "ui/kit/win_control.h"

namespace ui::kit {

class TBitBtn : public TWinControl {
public:
    void Create(HWND parent, int id, const std::wstring& caption);
    // Replaces the picture; margin is the space left of it.
    void LoadGlyph(HINSTANCE instance, int resourceId, int numGlyphs, int margin = 4);

private:
    sys::UniqueImageList glyphs_;
};

} // namespace ui::kit
