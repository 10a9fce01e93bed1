#pragma once
// The unbiased interrupt time, which stands still while the machine sleeps.
#include <windows.h>

#include "core/clock.h"

namespace sys {

class SystemClock final : public core::Clock {
public:
    std::uint64_t UnbiasedTime() override;
};

} // namespace sys
