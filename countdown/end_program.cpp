#include "countdown/end_program.h"

namespace countdown {

using platform::EndStage;

EndOutcome DecideEnd(const platform::EndResult& result)
{
    switch (result.stage) {
    case EndStage::SnapshotFailed:
        return EndOutcome::Failed;
    case EndStage::NotRunning:
    case EndStage::OtherProcess:
        return EndOutcome::Gone;
    case EndStage::OpenFailed:
        // No process has the id any more: it exited since the snapshot.
        return result.error == platform::kInvalidParameter ? EndOutcome::Gone : EndOutcome::Refused;
    case EndStage::TerminateFailed:
        // Ending a process that has just exited is refused too.
        return result.exited ? EndOutcome::Gone : EndOutcome::Refused;
    case EndStage::StillRunning:
        return EndOutcome::Refused;
    case EndStage::Ended:
        return EndOutcome::Ended;
    }
    return EndOutcome::Failed;
}

bool EndRefused(const platform::ProcessIdentity& listed, const platform::EndAccess& access)
{
    if (access.error != platform::kAccessDenied)
        return false;
    // Its id may have gone to a program of someone else's.
    return !access.readable || platform::SameProcess(listed, {listed.id, access.creationTime});
}

bool StillRuns(const platform::ProcessTable& known, const platform::ProcessIdentity& chosen)
{
    const auto found = known.find(chosen.id);
    return found != known.end() && platform::SameProcess(chosen, {chosen.id, found->second.creationTime});
}

EndOutcome EndChosenProgram(platform::ProcessList& processes, const platform::ProcessIdentity& chosen)
{
    return DecideEnd(processes.End(chosen));
}

bool EndRefused(platform::ProcessList& processes, const platform::ProcessIdentity& chosen)
{
    return EndRefused(chosen, processes.Access(chosen.id));
}

} // namespace countdown
