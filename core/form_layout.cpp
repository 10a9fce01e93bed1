#include "core/form_layout.h"

namespace core {

namespace {

constexpr FormLayout kDesignLayout{
    .clientWidth = 344,
    .clientHeight = 75,
    .formFontHeight = -11,
    .controlFontHeight = -12,
    .label1 = {9, 11, 104, 14},
    .label2 = {22, 46, 91, 14},
    .list = {123, 8, 168, 22},
    .listItemHeight = 14,
    .listDropHeight = 200,
    .listVisibleItems = (200 - 22) / 14,
    .picker = {123, 41, 84, 24},
    .startButton = {216, 41, 75, 24},
    .startGlyphMargin = 4,
    .refreshButton = {304, 7, 24, 24},
    .helpButton = {304, 41, 24, 24},
};

Box Scaled(const Box& box, int dpi)
{
    return {ScaleForDpi(box.left, dpi), ScaleForDpi(box.top, dpi), ScaleForDpi(box.width, dpi),
            ScaleForDpi(box.height, dpi)};
}

} // namespace

int ScaleForDpi(int value, int dpi)
{
    const long long product = static_cast<long long>(value) * dpi;
    const long long half = kDesignDpi / 2;
    return static_cast<int>((product >= 0 ? product + half : product - half) / kDesignDpi);
}

FormLayout FormLayoutFor(int dpi)
{
    if (dpi <= 0)
        dpi = kDesignDpi;
    const FormLayout& d = kDesignLayout;
    return {
        .clientWidth = ScaleForDpi(d.clientWidth, dpi),
        .clientHeight = ScaleForDpi(d.clientHeight, dpi),
        .formFontHeight = ScaleForDpi(d.formFontHeight, dpi),
        .controlFontHeight = ScaleForDpi(d.controlFontHeight, dpi),
        .label1 = Scaled(d.label1, dpi),
        .label2 = Scaled(d.label2, dpi),
        .list = Scaled(d.list, dpi),
        .listItemHeight = ScaleForDpi(d.listItemHeight, dpi),
        .listDropHeight = ScaleForDpi(d.listDropHeight, dpi),
        .listVisibleItems = d.listVisibleItems,
        .picker = Scaled(d.picker, dpi),
        .startButton = Scaled(d.startButton, dpi),
        .startGlyphMargin = ScaleForDpi(d.startGlyphMargin, dpi),
        .refreshButton = Scaled(d.refreshButton, dpi),
        .helpButton = Scaled(d.helpButton, dpi),
    };
}

int PictureScaleFor(int dpi)
{
    return dpi >= kDesignDpi * 3 / 2 ? 2 : 1;
}

} // namespace core
