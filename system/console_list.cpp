// The processes attached to a console, read by attaching to it for a moment.
#include "system/console_list.h"

#include <algorithm>

#include "system/process_times.h"
#include "system/unique_handle.h"

namespace sys {

namespace {

// Ctrl+C and Ctrl+Break pressed in a console reach every process attached
// to it, and the default handler ends the process.
BOOL WINAPI IgnoreBreak(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

class BreakIgnored {
public:
    explicit BreakIgnored(ConsoleCalls& calls, bool now = true) : calls_(calls)
    {
        if (now)
            Add();
    }
    void Add() { added_ = calls_.SetCtrlHandler(IgnoreBreak, true); }
    BreakIgnored(const BreakIgnored&) = delete;
    BreakIgnored& operator=(const BreakIgnored&) = delete;
    ~BreakIgnored()
    {
        // Attaching or leaving a console may have reset the handlers already.
        if (added_)
            calls_.SetCtrlHandler(IgnoreBreak, false);
    }
    explicit operator bool() const { return added_; }

private:
    ConsoleCalls& calls_;
    bool added_ = false;
};

// Attaching may point the standard handles at the console; they are put
// back as they were once it is left.
class StandardHandlesKept {
public:
    StandardHandlesKept() = default;
    StandardHandlesKept(const StandardHandlesKept&) = delete;
    StandardHandlesKept& operator=(const StandardHandlesKept&) = delete;
    ~StandardHandlesKept()
    {
        ::SetStdHandle(STD_INPUT_HANDLE, input_);
        ::SetStdHandle(STD_OUTPUT_HANDLE, output_);
        ::SetStdHandle(STD_ERROR_HANDLE, error_);
    }

private:
    HANDLE input_ = ::GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE error_ = ::GetStdHandle(STD_ERROR_HANDLE);
};

// Another process's console, left (FreeConsole) when this is destroyed.
class AttachedConsole {
public:
    AttachedConsole(ConsoleCalls& calls, core::ProcessId id) : calls_(calls), attached_(calls.Attach(id)) {}
    AttachedConsole(const AttachedConsole&) = delete;
    AttachedConsole& operator=(const AttachedConsole&) = delete;
    ~AttachedConsole()
    {
        if (attached_)
            calls_.Free();
    }
    explicit operator bool() const { return attached_; }

private:
    ConsoleCalls& calls_;
    bool attached_;
};

} // namespace

HWND Kernel32ConsoleCalls::ConsoleWindow()
{
    return ::GetConsoleWindow();
}

bool Kernel32ConsoleCalls::Attach(core::ProcessId id)
{
    return ::AttachConsole(id) != FALSE;
}

void Kernel32ConsoleCalls::Free()
{
    ::FreeConsole();
}

bool Kernel32ConsoleCalls::SetCtrlHandler(PHANDLER_ROUTINE handler, bool add)
{
    return ::SetConsoleCtrlHandler(handler, add ? TRUE : FALSE) != FALSE;
}

std::uint32_t Kernel32ConsoleCalls::ProcessIds(core::ProcessId* ids, std::uint32_t room)
{
    static_assert(sizeof(core::ProcessId) == sizeof(DWORD));
    return ::GetConsoleProcessList(reinterpret_cast<DWORD*>(ids), room);
}

std::optional<std::uint64_t> Kernel32ConsoleCalls::CreationTime(core::ProcessId id)
{
    const UniqueProcess process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    return process ? ProcessCreationTime(process.get()) : std::nullopt;
}

std::optional<std::vector<core::ProcessIdentity>> SystemConsoles::Attached(core::WindowId window,
                                                                           core::ProcessId through)
{
    if (calls_.ConsoleWindow())
        return std::nullopt;
    std::vector<core::ProcessIdentity> attached;
    {
        // The user closing that console while we are attached would end us
        // with the rest, whatever a handler returns: nothing else is done
        // while attached, and the console is left before anything is ended.
        // Wine keeps this handler through the attach.
        const BreakIgnored beforeAttach(calls_);
        if (!beforeAttach)
            return std::nullopt;
        const StandardHandlesKept standardHandles;
        // Windows resets the handlers on attaching, to the default that ends
        // the process: set again at once, and removed only once the console
        // is left (it goes with this process's own table, not the console's).
        BreakIgnored whileAttached(calls_, false);
        const AttachedConsole console(calls_, through);
        if (!console)
            return std::nullopt;
        whileAttached.Add();
        if (calls_.ConsoleWindow() != reinterpret_cast<HWND>(window))
            return std::nullopt;
        const auto list = [this](core::ProcessId* ids, std::uint32_t room) { return calls_.ProcessIds(ids, room); };
        const std::vector<core::ProcessId> first = core::WholeProcessList(list);
        // Each with its creation time, so that an id that goes to another
        // program before the end is not taken for it. One that can't be
        // opened is left out: nothing could end it either.
        for (core::ProcessId id : first) {
            if (const auto created = calls_.CreationTime(id))
                attached.push_back({id, created});
        }
        // The list read again once they are opened: one that had exited
        // before, or another program that took its id, is no longer in it.
        const std::vector<core::ProcessId> again = core::WholeProcessList(list);
        std::erase_if(attached, [&](const core::ProcessIdentity& p) {
            return std::find(again.begin(), again.end(), p.id) == again.end();
        });
    }
    if (attached.empty())
        return std::nullopt;
    return attached;
}

} // namespace sys
