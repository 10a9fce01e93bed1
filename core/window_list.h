#pragma once
// The top-level windows, as the program list sees them: facts as values, and
// an interface that answers with them. No Windows header here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/process_list.h"

namespace platform {

// A window's handle as a number.
using WindowId = std::uintptr_t;

// What is asked only of windows of the programs that stand in for others.
struct WindowDetails {
    std::wstring className;
    ProcessId appOwner = 0; // a store app's frame: the owner of the app's window inside it; 0 when none
};

struct TitledWindow {
    WindowId window = 0;
    std::wstring title;     // at most 254 characters
    ProcessId owner = 0;    // 0 when the window went away meanwhile
    std::optional<WindowDetails> details;
};

struct TitledWindows {
    std::vector<TitledWindow> windows; // in the system's order
    bool complete = true;              // false when the enumeration failed part way
};

class WindowList {
public:
    virtual ~WindowList() = default;
    // Every top-level window with a title; the details of those whose owner
    // is among detailsFor.
    virtual TitledWindows Titled(const std::vector<ProcessId>& detailsFor) = 0;
    virtual WindowDetails Details(WindowId window) = 0;
};

} // namespace platform
