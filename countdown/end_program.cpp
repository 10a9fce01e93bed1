#include "countdown/end_program.h"

#include <tlhelp32.h>

#include "platform/unique_handle.h"
#include "programs/program_list.h"

namespace countdown {

std::uint32_t TargetPid = 0;

namespace {

using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using ProcessWalkFn = BOOL(WINAPI*)(HANDLE, LPPROCESSENTRY32W);

struct Toolhelp {
    CreateSnapshotFn createSnapshot = nullptr;
    ProcessWalkFn first = nullptr;
    ProcessWalkFn next = nullptr;
};

template <typename Fn>
Fn Lookup(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// Looked up at first use; a miss is tried again next time.
const Toolhelp& ToolhelpFunctions()
{
    static Toolhelp toolhelp;
    if (!toolhelp.createSnapshot || !toolhelp.first || !toolhelp.next) {
        if (HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll")) {
            toolhelp.createSnapshot = Lookup<CreateSnapshotFn>(kernel, "CreateToolhelp32Snapshot");
            toolhelp.first = Lookup<ProcessWalkFn>(kernel, "Process32FirstW");
            toolhelp.next = Lookup<ProcessWalkFn>(kernel, "Process32NextW");
        }
    }
    return toolhelp;
}

bool HasExited(HANDLE process)
{
    DWORD code = 0;
    return ::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
}

EndOutcome EndProcessInstance(DWORD processId, std::optional<std::uint64_t> listed, const EndServices& services)
{
    platform::UniqueProcess process(
        services.openProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_INVALID_PARAMETER)
            return EndOutcome::Gone; // exited since the snapshot
        // Without a listed identity there is nothing to compare: the id decides.
        if (!listed)
            process.reset(services.openProcess(PROCESS_TERMINATE, FALSE, processId));
        if (!process)
            return EndOutcome::Refused;
    }
    if (!SameProcessInstance(listed, programs::ProcessCreationTime(process.get())))
        return EndOutcome::Gone;
    if (services.terminateProcess(process.get(), 0))
        return EndOutcome::Ended;
    // Ending a process that has just exited is refused too.
    return HasExited(process.get()) ? EndOutcome::Gone : EndOutcome::Refused;
}

} // namespace

EndOutcome EndChosenProgram(int selectedIndex, const EndServices& services)
{
    if (selectedIndex < 0 || static_cast<std::uint32_t>(selectedIndex) >= programs::ProcessIdCount)
        return EndOutcome::NothingSelected;
    const auto index = static_cast<size_t>(selectedIndex);
    TargetPid = programs::ProcessIds.at(index);
    const auto listed = programs::ProcessStarts.at(index);

    // Not found in the snapshot: the program has exited.
    EndOutcome outcome = EndOutcome::Gone;
    const Toolhelp& toolhelp = ToolhelpFunctions();
    if (!toolhelp.createSnapshot || !toolhelp.first || !toolhelp.next)
        return outcome;
    platform::UniqueSnapshot snapshot(toolhelp.createSnapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return outcome;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    // The walk runs to the end of the snapshot, also after the match.
    for (BOOL more = toolhelp.first(snapshot.get(), &entry); more; more = toolhelp.next(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == TargetPid)
            outcome = EndProcessInstance(TargetPid, listed, services);
    }
    return outcome;
}

bool EndRefused(const programs::ProgramEntry& entry, const EndServices& services)
{
    const HANDLE opened = services.openProcess(PROCESS_TERMINATE, FALSE, entry.processId);
    const DWORD error = opened ? ERROR_SUCCESS : ::GetLastError();
    platform::UniqueProcess process(opened);
    if (process || error != ERROR_ACCESS_DENIED)
        return false;
    // Its id may have gone to a program of someone else's.
    platform::UniqueProcess query(services.openProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.processId));
    return !query || SameProcessInstance(entry.creationTime, programs::ProcessCreationTime(query.get()));
}

} // namespace countdown
