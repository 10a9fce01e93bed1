#pragma once
// The width of the list's drop-down part, fitted to the entries it shows.
#include <windows.h>

#include "core/programs/program_entry.h"
#include "core/programs/width_rule.h"
#include "system/system.h"
#include "ui/kit/combo_box.h"

namespace ui {

// Widens the drop-down part to the widest entry plus a scroll bar allowance
// at the window's scale; the closed box keeps its size. Only entries not
// measured before at this scale are measured.
void FitDropDownWidth(ui::kit::TComboBox& box, const core::ProgramList& entries, int dpi, sys::Screen& screen,
                      core::MeasuredWidths& measured);

} // namespace ui
