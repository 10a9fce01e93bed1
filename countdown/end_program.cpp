#include "countdown/end_program.h"

#include <tlhelp32.h>

#include "platform/unique_handle.h"
#include "programs/program_list.h"

namespace countdown {

namespace {

using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using ProcessWalkFn = BOOL(WINAPI*)(HANDLE, LPPROCESSENTRY32W);

template <typename Fn>
Fn Find(platform::System& system, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(system.ToolhelpFunction(name)));
}

// How long an ended program may take to be gone.
constexpr DWORD kEndWaitMs = 5000;

// A wait, not the exit code: a program may exit with the code that means "still active".
bool HasExited(platform::System& system, HANDLE process, DWORD waitMs)
{
    return system.WaitForProcess(process, waitMs) == WAIT_OBJECT_0;
}

EndOutcome EndProcessInstance(platform::System& system, DWORD processId, std::optional<std::uint64_t> listed)
{
    platform::UniqueProcess process(
        system.OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, processId));
    if (!process) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_INVALID_PARAMETER)
            return EndOutcome::Gone; // exited since the snapshot
        // Without a listed identity there is nothing to compare: the id decides.
        if (!listed)
            process.reset(system.OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, processId));
        if (!process)
            return EndOutcome::Refused;
    }
    if (!SameProcessInstance(listed, programs::ProcessCreationTime(process.get())))
        return EndOutcome::Gone;
    // Ending only begins with the call: a program stuck in a driver lives on.
    if (system.TerminateProcess(process.get(), 0))
        return HasExited(system, process.get(), kEndWaitMs) ? EndOutcome::Ended : EndOutcome::Refused;
    // Ending a process that has just exited is refused too.
    return HasExited(system, process.get(), 0) ? EndOutcome::Gone : EndOutcome::Refused;
}

} // namespace

EndOutcome EndChosenProgram(platform::System& system, const programs::ProgramEntry& chosen)
{
    // Without a snapshot nothing tells whether the program still runs.
    const auto createSnapshot = Find<CreateSnapshotFn>(system, "CreateToolhelp32Snapshot");
    const auto first = Find<ProcessWalkFn>(system, "Process32FirstW");
    const auto next = Find<ProcessWalkFn>(system, "Process32NextW");
    if (!createSnapshot || !first || !next)
        return EndOutcome::Failed;
    platform::UniqueSnapshot snapshot(createSnapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return EndOutcome::Failed;

    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    // A snapshot of all processes holds this one at least.
    if (!first(snapshot.get(), &entry))
        return EndOutcome::Failed;
    // Not found in the snapshot: the program has exited.
    EndOutcome outcome = EndOutcome::Gone;
    // The walk runs to the end of the snapshot, also after the match.
    for (BOOL more = TRUE; more; more = next(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == chosen.processId)
            outcome = EndProcessInstance(system, chosen.processId, chosen.creationTime);
    }
    return outcome;
}

bool EndRefused(platform::System& system, const programs::ProgramEntry& entry)
{
    const HANDLE opened = system.OpenProcess(PROCESS_TERMINATE, entry.processId);
    const DWORD error = opened ? ERROR_SUCCESS : ::GetLastError();
    platform::UniqueProcess process(opened);
    if (process || error != ERROR_ACCESS_DENIED)
        return false;
    // Its id may have gone to a program of someone else's.
    platform::UniqueProcess query(system.OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, entry.processId));
    return !query || SameProcessInstance(entry.creationTime, programs::ProcessCreationTime(query.get()));
}

} // namespace countdown
