#pragma once
// The unbiased interrupt time, which stands still while the machine sleeps.
#include <windows.h>

#include "core/clock.h"

namespace platform {

class SystemClock final : public Clock {
public:
    std::uint64_t UnbiasedTime() override;
};

} // namespace platform
