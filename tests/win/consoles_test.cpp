// A console asked by attaching to it, against console calls that behave as
// Windows' do: Wine's console host differs, so Windows' side is modelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "system/console_list.h"

namespace {

using core::ProcessId;
using core::ProcessIdentity;

constexpr ProcessId kShell = 10, kProgram = 20, kSelf = 99;
const HWND kConsoleWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x5000));

// Windows' console calls for a process with no console of its own.
// Attaching to a console, or leaving it, resets the control handlers to the
// default one, which ends the process; a Ctrl+C in the console goes to the
// handlers of every process attached, the last one set first.
class WindowsConsole : public sys::ConsoleCalls {
public:
    HWND ConsoleWindow() override { return attached_ ? kConsoleWindow : nullptr; }
    bool Attach(ProcessId id) override
    {
        if (attached_ || std::find(first.begin(), first.end(), id) == first.end())
            return false;
        attached_ = true;
        handlers_.clear();
        return true;
    }
    void Free() override
    {
        // Up to the moment the console is left.
        if (ctrlCWhileAttached)
            RaiseCtrlC();
        attached_ = false;
        handlers_.clear();
        // Those that exit as it is left, their ids gone to programs outside the console.
        for (const auto& [id, outside] : handedOnAtFree)
            created[id] = outside;
    }
    bool SetCtrlHandler(PHANDLER_ROUTINE handler, bool add) override
    {
        if (add) {
            handlers_.push_back(handler);
            return true;
        }
        const auto found = std::find(handlers_.begin(), handlers_.end(), handler);
        if (found == handlers_.end())
            return false;
        handlers_.erase(found);
        return true;
    }
    std::uint32_t ProcessIds(ProcessId* ids, std::uint32_t room) override
    {
        if (!attached_)
            return 0;
        // Someone presses Ctrl+C in the console while Halvetor is attached.
        if (ctrlCWhileAttached)
            RaiseCtrlC();
        const std::vector<ProcessId>& now = lists_++ == 0 ? first : (again ? *again : first);
        if (now.size() <= room)
            std::copy(now.begin(), now.end(), ids);
        return static_cast<std::uint32_t>(now.size());
    }
    std::optional<std::uint64_t> CreationTime(ProcessId id) override
    {
        const auto found = created.find(id);
        return found == created.end() ? std::nullopt : std::optional<std::uint64_t>(found->second);
    }

    std::vector<ProcessId> first;                // the console's list when first asked
    std::optional<std::vector<ProcessId>> again; // when asked again, if it changed
    std::map<ProcessId, std::uint64_t> created;  // of those that can be opened
    // Exits as the console is left, and its id goes to a program outside
    // the console, made then: a creation time read from then on is that one's.
    std::map<ProcessId, std::uint64_t> handedOnAtFree;
    bool ctrlCWhileAttached = false;
    bool endedByDefaultHandler = false;

private:
    void RaiseCtrlC()
    {
        for (auto handler = handlers_.rbegin(); handler != handlers_.rend(); ++handler)
            if ((*handler)(CTRL_C_EVENT))
                return;
        endedByDefaultHandler = true; // ExitProcess: Halvetor would be gone
    }

    bool attached_ = false;
    std::vector<PHANDLER_ROUTINE> handlers_;
    int lists_ = 0;
};

// Windows resets the handlers as Halvetor attaches: the one that ignores a
// Ctrl+C is set again at once, so that a Ctrl+C pressed in that console,
// up to the moment Halvetor leaves it, doesn't end Halvetor.
TEST(Consoles, ACtrlCInTheConsoleWhileAttachedLeavesHalvetorRunning)
{
    WindowsConsole windows;
    windows.first = {kSelf, kProgram, kShell};
    windows.created = {{kSelf, 1}, {kProgram, 20'000}, {kShell, 10'000}};
    windows.ctrlCWhileAttached = true;
    sys::SystemConsoles consoles(windows);
    const auto attached = consoles.Attached(reinterpret_cast<core::WindowId>(kConsoleWindow), kShell);
    EXPECT_FALSE(windows.endedByDefaultHandler) << "the default handler would have ended Halvetor";
    ASSERT_TRUE(attached);
    EXPECT_EQ(3u, attached->size());
}

// Each process comes with its creation time, read while attached; one that
// can't be opened is left out, and so is one no longer in the console when
// it is asked again: it exited, and its id may be another program's by now.
TEST(Consoles, EachProcessComesWithItsCreationTimeWhileItIsStillInTheConsole)
{
    struct Case {
        const char* what;
        std::vector<ProcessId> first;
        std::optional<std::vector<ProcessId>> again;
        std::map<ProcessId, std::uint64_t> created;
        std::vector<ProcessIdentity> attached;
    } cases[] = {
        {"all opened",
         {kSelf, kProgram, kShell},
         std::nullopt,
         {{kSelf, 1}, {kProgram, 20'000}, {kShell, 10'000}},
         {{kSelf, 1}, {kProgram, 20'000}, {kShell, 10'000}}},
        {"one exited before it was opened",
         {kSelf, kProgram, kShell},
         std::nullopt,
         {{kSelf, 1}, {kShell, 10'000}},
         {{kSelf, 1}, {kShell, 10'000}}},
        {"one exited and its id went to a program outside the console",
         {kSelf, kProgram, kShell},
         std::vector<ProcessId>{kSelf, kShell},
         {{kSelf, 1}, {kProgram, 77'777}, {kShell, 10'000}},
         {{kSelf, 1}, {kShell, 10'000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowsConsole windows;
        windows.first = c.first;
        windows.again = c.again;
        windows.created = c.created;
        sys::SystemConsoles consoles(windows);
        const auto attached = consoles.Attached(reinterpret_cast<core::WindowId>(kConsoleWindow), kShell);
        ASSERT_TRUE(attached);
        ASSERT_EQ(c.attached.size(), attached->size());
        for (size_t i = 0; i < c.attached.size(); ++i) {
            EXPECT_EQ(c.attached[i].id, (*attached)[i].id);
            EXPECT_EQ(c.attached[i].creationTime, (*attached)[i].creationTime);
        }
    }
}

// The creation times are read while attached, up to the second listing: a
// program that exits the moment the console is left, its id going to a
// program outside the console, comes with its own time, so that the program
// outside is never taken for it and ended.
TEST(Consoles, AnIdHandedOnAsTheConsoleIsLeftKeepsTheTimeOfTheProgramInIt)
{
    constexpr std::uint64_t kOutsideCreated = 77'777;
    WindowsConsole windows;
    windows.first = {kSelf, kProgram, kShell};
    windows.created = {{kSelf, 1}, {kProgram, 20'000}, {kShell, 10'000}};
    windows.handedOnAtFree = {{kProgram, kOutsideCreated}};
    sys::SystemConsoles consoles(windows);
    const auto attached = consoles.Attached(reinterpret_cast<core::WindowId>(kConsoleWindow), kShell);
    ASSERT_TRUE(attached);
    const auto program = std::find_if(attached->begin(), attached->end(),
                                      [](const ProcessIdentity& p) { return p.id == kProgram; });
    ASSERT_NE(attached->end(), program);
    EXPECT_EQ(20'000u, program->creationTime.value_or(0));
    EXPECT_FALSE(core::IsTheChosen(*program, kOutsideCreated)) << "the program outside the console would be ended";
}

// A console with more programs than the first buffer takes is read whole.
TEST(Consoles, AConsoleWithManyProgramsIsReadWhole)
{
    WindowsConsole windows;
    for (ProcessId id = 100; id < 130; ++id) {
        windows.first.push_back(id);
        windows.created[id] = id * 1000;
    }
    sys::SystemConsoles consoles(windows);
    const auto attached = consoles.Attached(reinterpret_cast<core::WindowId>(kConsoleWindow), 100);
    ASSERT_TRUE(attached);
    EXPECT_EQ(30u, attached->size());
}

} // namespace
