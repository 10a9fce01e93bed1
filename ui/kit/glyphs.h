#pragma once
// Button pictures: frames side by side in one bitmap resource, the colour of
// its bottom-left pixel transparent.
#include <windows.h>

#include "system/unique_handle.h"

namespace ui::kit {

// One image per frame; frameSize is set to a frame's width. Null when the
// resource can't be loaded.
sys::UniqueImageList LoadGlyphStrip(HINSTANCE instance, int resourceId, int numGlyphs, int& frameSize);

} // namespace ui::kit
