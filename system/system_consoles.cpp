// The processes attached to a console, asked by attaching to it for a moment.
#include "system/system_consoles.h"

#include <windows.h>

namespace platform {

namespace {

// Ctrl+C and Ctrl+Break pressed in a console reach every process attached
// to it, and the default handler ends the process.
BOOL WINAPI IgnoreBreak(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

class BreakIgnored {
public:
    BreakIgnored() : added_(::SetConsoleCtrlHandler(IgnoreBreak, TRUE)) {}
    BreakIgnored(const BreakIgnored&) = delete;
    BreakIgnored& operator=(const BreakIgnored&) = delete;
    ~BreakIgnored()
    {
        if (added_)
            ::SetConsoleCtrlHandler(IgnoreBreak, FALSE);
    }
    explicit operator bool() const { return added_; }

private:
    bool added_;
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

// Another process's console, left when this goes.
class AttachedConsole {
public:
    explicit AttachedConsole(DWORD processId) : attached_(::AttachConsole(processId)) {}
    AttachedConsole(const AttachedConsole&) = delete;
    AttachedConsole& operator=(const AttachedConsole&) = delete;
    ~AttachedConsole()
    {
        if (attached_)
            ::FreeConsole();
    }
    explicit operator bool() const { return attached_; }

private:
    bool attached_;
};

} // namespace

std::optional<std::vector<ProcessId>> SystemConsoles::Attached(WindowId window, ProcessId owner)
{
    if (::GetConsoleWindow())
        return std::nullopt;
    std::vector<DWORD> ids(16);
    DWORD count = 0;
    {
        // The user closing that console while we are attached would end us
        // with the rest, whatever a handler answers: nothing else is done
        // while attached, and the console is left before anything is ended.
        const BreakIgnored breakIgnored;
        if (!breakIgnored)
            return std::nullopt;
        const StandardHandlesKept standardHandles;
        const AttachedConsole console(owner);
        if (!console || ::GetConsoleWindow() != reinterpret_cast<HWND>(window))
            return std::nullopt;
        // A console that gained processes since is asked again with room for them all.
        while ((count = ::GetConsoleProcessList(ids.data(), static_cast<DWORD>(ids.size()))) > ids.size())
            ids.resize(count + 8);
    }
    if (count == 0)
        return std::nullopt;
    return std::vector<ProcessId>(ids.begin(), ids.begin() + count);
}

} // namespace platform
