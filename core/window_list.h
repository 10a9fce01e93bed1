#pragma once
// The top-level windows, as the program list sees them: facts as values, and
// an interface that returns them. No Windows header here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/process_list.h"

namespace core {

// A window's handle as a number.
using WindowId = std::uintptr_t;

// Read only for windows of the programs that show other programs' windows.
struct WindowDetails {
    std::wstring className;
    ProcessId appOwner = 0; // a store app's frame: the owner of the app's window inside it; 0 when none
};

struct TitledWindow {
    WindowId window = 0;
    std::wstring title;  // at most 254 characters
    ProcessId owner = 0; // 0 when the window went away meanwhile
    std::optional<WindowDetails> details;
};

struct TitledWindows {
    std::vector<TitledWindow> windows; // in the system's order
    bool complete = true;              // false when the enumeration failed part way
};

// What the end reads of a top-level window: whether its user could close it.
struct WindowState {
    WindowId window = 0;
    bool exists = false;
    ProcessId owner = 0;
    std::wstring className;
    bool visible = false;
    bool enabled = true;       // disabled while a modal dialog of its program is up
    bool closeGreyed = false;  // its close button greyed out: "not now" (CS_NOCLOSE, or SC_CLOSE disabled)
    bool hung = false;         // its thread has read no message for about 5 s; Windows may hide it behind a ghost
    bool cloakedByApp = false; // kept out of sight by its program, or with its owner
    bool toolWindow = false;
    bool owned = false;     // it has an owner window
    bool appWindow = false; // on the taskbar though owned
};

class WindowList {
public:
    virtual ~WindowList() = default;
    // Every top-level window with a title; the details of those whose owner
    // is among detailsFor.
    virtual TitledWindows Titled(const std::vector<ProcessId>& detailsFor) = 0;
    virtual WindowDetails Details(WindowId window) = 0;
    // One window as it is now; exists is false once it has gone.
    virtual WindowState State(WindowId window) = 0;
    // Every top-level window of a process, titled or not.
    virtual std::vector<WindowState> TopLevelOf(ProcessId owner) = 0;
    // Asks the window to close, as its close button does, without waiting
    // for it; false when the request was refused.
    virtual bool AskToClose(WindowId window) = 0;
};

} // namespace core
