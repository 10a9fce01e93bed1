#pragma once
// The processes, as the program list and the end step see them: facts as
// values, and an interface that returns them. No Windows header here:
// the rules over these facts build and test natively.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace core {

using ProcessId = std::uint32_t;

// One process, distinguished from a later one that reuses its id.
struct ProcessIdentity {
    ProcessId id = 0;
    std::optional<std::uint64_t> creationTime; // empty when it could not be read
};

// Whether the process now behind an id is the one listed: ids are reused, so
// a listed creation time must match. Without one from the list, the id alone
// decides; one that can't be read now is not the listed one.
inline bool SameProcess(const ProcessIdentity& listed, const ProcessIdentity& now)
{
    return listed.id == now.id && (!listed.creationTime || listed.creationTime == now.creationTime);
}

// Whether the process opened to be ended is the one chosen, by the creation
// time read from it now (none when it can't be read).
inline bool IsTheChosen(const ProcessIdentity& chosen, const std::optional<std::uint64_t>& createdNow)
{
    return SameProcess(chosen, {chosen.id, createdNow});
}

struct ProcessFacts {
    std::wstring imagePath; // a full path, or only the file name; empty when unreadable
    std::optional<std::uint64_t> creationTime;
};

using ProcessTable = std::unordered_map<ProcessId, ProcessFacts>;

// The system's error codes the rules look at.
inline constexpr std::uint32_t kAccessDenied = 5;      // ERROR_ACCESS_DENIED
inline constexpr std::uint32_t kInvalidParameter = 87; // ERROR_INVALID_PARAMETER: no process has that id

// Whether this user may end a process, asked before a countdown starts.
struct EndAccess {
    std::uint32_t error = 0; // opening it to end it: 0 when allowed
    bool readable = false;   // it could be opened to read its creation time
    std::optional<std::uint64_t> creationTime;
};

// How far an attempt to end a process came.
enum class EndStage {
    SnapshotFailed,  // whether it runs could not be determined
    NotRunning,      // no process has its id
    OpenFailed,      // it could not be opened to be ended
    OtherProcess,    // its id belongs to another process now
    TerminateFailed, // the system refused to end it
    StillRunning,    // its end begun, but still there when the wait ran out
    Ended,           // the end has begun: whether it is gone is known from its exit
};

struct EndResult {
    EndStage stage = EndStage::SnapshotFailed;
    std::uint32_t error = 0; // the system's, where a call failed
    bool exited = false;     // TerminateFailed: it had exited by itself meanwhile
};

// Whether a process still runs, as far as can be told.
enum class RunState {
    Running,
    Gone,    // exited, or its id belongs to another process now
    Unknown, // it can't be opened: whether it runs is not known
};

class ProcessList {
public:
    virtual ~ProcessList() = default;
    // The processes already known that still run, with their image names
    // and creation times; Facts reads any other.
    virtual ProcessTable Known() = 0;
    // Reads one process; Known includes it from then on.
    virtual ProcessFacts Facts(ProcessId id) = 0;
    virtual EndAccess Access(ProcessId id) = 0;
    // Whether the process identified still runs; a running one is kept open
    // from then on, so that its exit is reported.
    virtual RunState Watch(const ProcessIdentity& process) = 0;
    // Starts ending the process with exit code 0 when it is still the one
    // identified; does not wait for it to exit, which is reported as any exit.
    virtual EndResult Terminate(const ProcessIdentity& process) = 0;
    // When a process kept open exits, this message is posted to this window
    // from another thread, with the process's id in wParam; the window then
    // calls LetGoOfExited.
    virtual void TellExitsTo(std::uintptr_t window, std::uint32_t message) = 0;
    // Closes the handles of the processes that have exited.
    virtual void LetGoOfExited() = 0;
};

} // namespace core
