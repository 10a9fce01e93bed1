#pragma once
// The main window's layout at 96 dpi and at any other scale. No Windows
// header here: the arithmetic is checked natively.
namespace core {

// The reference scale every position, size and font height is given for.
constexpr int kDesignDpi = 96;

// value * dpi / 96, rounded to the nearest pixel, halves away from zero (as MulDiv).
int ScaleForDpi(int value, int dpi);

struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

struct FormLayout {
    int clientWidth, clientHeight;
    int formFontHeight, controlFontHeight;
    Box label1, label2;
    Box list; // closed height
    int listItemHeight;
    int listDropHeight;   // the open list's height
    int listVisibleItems; // the entries the open list shows, at any scale
    Box picker;
    Box startButton;
    int startGlyphMargin;
    Box refreshButton, helpButton;
    bool operator==(const FormLayout&) const = default;
};

// The layout scaled for a window at this dpi; kDesignDpi gives it unchanged.
FormLayout FormLayoutFor(int dpi);

// Which drawn size of the pictures suits a dpi: 1 (16 x 16) or 2 (32 x 32).
// Pictures are never stretched, so other scales take the nearer one.
int PictureScaleFor(int dpi);

} // namespace core
