#include "core/countdown/end_program.h"

#include <algorithm>

#include "core/text_compare.h"

namespace core {

EndOutcome DecideEnd(const EndResult& result)
{
    switch (result.stage) {
    case EndStage::SnapshotFailed:
        return EndOutcome::Failed;
    case EndStage::NotRunning:
    case EndStage::OtherProcess:
        return EndOutcome::Gone;
    case EndStage::OpenFailed:
        // No process has the id any more: it exited since the snapshot.
        return result.error == kInvalidParameter ? EndOutcome::Gone : EndOutcome::Refused;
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

bool EndRefused(const ProcessIdentity& listed, const EndAccess& access)
{
    if (access.error != kAccessDenied)
        return false;
    // Its id may have gone to a program of someone else's.
    return !access.readable || SameProcess(listed, {listed.id, access.creationTime});
}

bool IsConsoleWindow(const std::wstring& className)
{
    // Class names compare case aside, as Windows compares them.
    return SameTextIgnoringCase(className, L"ConsoleWindowClass");
}

EndOutcome CombinedOutcome(const std::vector<EndOutcome>& outcomes)
{
    for (EndOutcome told : {EndOutcome::Failed, EndOutcome::Refused, EndOutcome::Ended})
        if (std::find(outcomes.begin(), outcomes.end(), told) != outcomes.end())
            return told;
    return EndOutcome::Gone;
}

bool AskEndRefused(ProcessList& processes, const ProcessIdentity& chosen)
{
    return EndRefused(chosen, processes.Access(chosen.id));
}

} // namespace core
