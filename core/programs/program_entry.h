#pragma once
// One entry of the program list: what it shows and the process instance
// behind it. No Windows header here.
#include <string>
#include <vector>

#include "core/process_list.h"

namespace programs {

struct ProgramEntry {
    std::wstring title; // the window's title
    std::wstring text;  // what the list shows: "title (file.exe)"
    platform::ProcessIdentity process;
};

// The result of one rebuild, in the system's window order.
using ProgramList = std::vector<ProgramEntry>;

} // namespace programs
