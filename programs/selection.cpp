#include "programs/selection.h"

namespace programs {

int ChooseAfterRebuild(const std::optional<ProgramEntry>& before, const ProgramList& after)
{
    if (!before)
        return 0;
    int sameProcess = -1;
    for (size_t i = 0; i < after.size(); ++i) {
        const ProgramEntry& entry = after[i];
        // A reused id with another creation time is another program.
        if (entry.processId != before->processId || entry.creationTime != before->creationTime)
            continue;
        if (entry.title == before->title)
            return static_cast<int>(i);
        if (sameProcess < 0)
            sameProcess = static_cast<int>(i);
    }
    return sameProcess >= 0 ? sameProcess : 0;
}

} // namespace programs
