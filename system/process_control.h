#pragma once
// This process's own set-up and end.
#include <windows.h>

namespace sys {

class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // From now on DLLs load only from the system directory, never from the
    // folder the program was started from (on Windows 7 without its loader
    // update only the current directory leaves the search).
    virtual void LoadDllsOnlyFromSystem() = 0;
    // Asks the message loop to end after the current message.
    virtual void Terminate() = 0;
};

class WindowsProcessControl final : public ProcessControl {
public:
    void LoadDllsOnlyFromSystem() override;
    void Terminate() override;
};

} // namespace sys
