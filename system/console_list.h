#pragma once
// The consoles of Windows itself.
#include <windows.h>

#include <cstdint>
#include <optional>

#include "core/console_list.h"

namespace sys {

// The console calls of this process, as kernel32 has them: a test models
// Windows' side behind them (attaching resets the control handlers).
class ConsoleCalls {
public:
    virtual ~ConsoleCalls() = default;
    virtual HWND ConsoleWindow() = 0;
    virtual bool Attach(core::ProcessId id) = 0;
    virtual void Free() = 0;
    virtual bool SetCtrlHandler(PHANDLER_ROUTINE handler, bool add) = 0;
    // As GetConsoleProcessList: how many there are, the ids filled only when they fit.
    virtual std::uint32_t ProcessIds(core::ProcessId* ids, std::uint32_t room) = 0;
    // Read by opening the process; none when it can't be opened.
    virtual std::optional<std::uint64_t> CreationTime(core::ProcessId id) = 0;
};

class Kernel32ConsoleCalls final : public ConsoleCalls {
public:
    HWND ConsoleWindow() override;
    bool Attach(core::ProcessId id) override;
    void Free() override;
    bool SetCtrlHandler(PHANDLER_ROUTINE handler, bool add) override;
    std::uint32_t ProcessIds(core::ProcessId* ids, std::uint32_t room) override;
    std::optional<std::uint64_t> CreationTime(core::ProcessId id) override;
};

// Reads a console's processes by attaching to it for that one call, through
// a process attached to it. Halvetor has no console of its own; one it was
// given is never left for another's.
class SystemConsoles final : public core::ConsoleList {
public:
    SystemConsoles() : calls_(kernel32_) {}
    explicit SystemConsoles(ConsoleCalls& calls) : calls_(calls) {}
    SystemConsoles(const SystemConsoles&) = delete;
    SystemConsoles& operator=(const SystemConsoles&) = delete;
    std::optional<std::vector<core::ProcessIdentity>> Attached(core::WindowId window, core::ProcessId through) override;

private:
    Kernel32ConsoleCalls kernel32_;
    ConsoleCalls& calls_;
};

} // namespace sys
