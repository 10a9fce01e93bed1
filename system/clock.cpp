#include "system/clock.h"

namespace sys {

std::uint64_t SystemClock::UnbiasedTime()
{
    ULONGLONG now = 0;
    ::QueryUnbiasedInterruptTime(&now);
    return now;
}

} // namespace sys
