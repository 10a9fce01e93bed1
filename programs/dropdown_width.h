#pragma once
// The width of the list's drop-down part, fitted to the entries it shows.
#include <windows.h>

#include "platform/controls.h"
#include "programs/program_entry.h"

namespace programs {

// Seams that let tests watch every font and DC the fitting takes.
struct DropDownWidthServices {
    HFONT(WINAPI* createFont)(const LOGFONTW*) = ::CreateFontIndirectW;
    HDC(WINAPI* getDC)(HWND) = ::GetDC;
    int(WINAPI* releaseDC)(HWND, HDC) = ::ReleaseDC;
};

// Widens the drop-down part to the widest entry plus a scroll bar allowance;
// the closed box keeps its size.
void FitDropDownWidth(platform::TComboBox& box, const ProgramList& entries, int width,
                      const DropDownWidthServices& services = {});

} // namespace programs
