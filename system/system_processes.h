#pragma once
// The system's processes: their names and creation times, and ending one.
#include <windows.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/process_list.h"
#include "system/loop_waits.h"
#include "system/unique_handle.h"

namespace platform {

// The system's processes. A process once asked is held open (its id can't go
// to another while held) and its facts kept until it exits: each question
// about another process costs a round trip under Wine. It is let go as soon
// as the message loop sees it exit: on Windows a handle keeps an exited
// process's object, and with it its exe, which then can't be deleted or
// replaced. The first path buffer is as large as it is asked to be, so that
// a test can make it small and try the retry a long path needs.
class SystemProcesses final : public ProcessList, public LoopWaits {
public:
    explicit SystemProcesses(unsigned firstPathChars = MAX_PATH) : firstPathChars_(firstPathChars) {}
    ProcessTable Known() override;
    ProcessFacts Facts(ProcessId id) override;
    EndAccess Access(ProcessId id) override;
    EndResult End(const ProcessIdentity& process) override;
    LoopWaits* ExitWaits() override { return this; }

    // The first processes held are waited on; more than one wait takes are
    // looked at now and then.
    LoopWait Waits() override;
    void Woken(std::optional<size_t> signalled) override;

    // Either way to a process's path, each on its own.
    std::wstring ImageName(HANDLE process) const;
    std::wstring MainModulePath(HANDLE process) const;

private:
    struct Held {
        ProcessId id = 0;
        UniqueProcess process; // SYNCHRONIZE: whether it still runs
        ProcessFacts facts;
    };

    // The exe names of all processes, from one snapshot a listing, for those that can't be opened.
    std::wstring NameOfUnopened(ProcessId id);
    void Hold(ProcessId id, UniqueProcess process, const ProcessFacts& facts);
    // Those that exited are let go, and their ids with them.
    void LetGoOfExited();
    void LetGo(size_t index);

    unsigned firstPathChars_;
    // In the order they were asked: the first ones are those waited on.
    std::vector<Held> held_;
    std::vector<HANDLE> handles_; // held_'s handles in the same order, for the waits
    ULONGLONG lastLook_ = 0; // when all of them were last looked at
    std::optional<std::unordered_map<ProcessId, std::wstring>> namesOfUnopened_;
};

} // namespace platform
