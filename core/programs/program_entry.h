#pragma once
// One entry of the program list: what it shows and the process instance
// behind it. No Windows header here.
#include <string>
#include <vector>

#include "core/process_list.h"
#include "core/window_list.h"

namespace core {

struct ProgramEntry {
    std::wstring title; // the window's title
    std::wstring text;  // what the list shows: "title (file.exe)"
    ProcessIdentity process;
    WindowId window = 0; // the listed window, asked again at the end
};

// The result of one rebuild, in the system's window order.
using ProgramList = std::vector<ProgramEntry>;

} // namespace core
