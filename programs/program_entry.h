#pragma once
// One entry of the program list: what it shows and the process instance
// behind it. No Windows header here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace programs {

struct ProgramEntry {
    std::wstring title; // the window's title
    std::wstring text;  // what the list shows: "title (file.exe)"
    std::uint32_t processId = 0;
    // Tells a reused process id apart; empty when it could not be read.
    std::optional<std::uint64_t> creationTime;
};

// The result of one rebuild, in the system's window order.
using ProgramList = std::vector<ProgramEntry>;

} // namespace programs
