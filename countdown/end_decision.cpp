#include "countdown/end_decision.h"

namespace countdown {

bool SameProcessInstance(std::optional<std::uint64_t> listed, std::optional<std::uint64_t> now)
{
    if (!listed)
        return true;
    return now && *now == *listed;
}

} // namespace countdown
