#pragma once
// The clock the countdown keeps its deadline on, as a role. No Windows header here.
#include <cstdint>

namespace core {

// The clock a countdown keeps its deadline on: 100 ns units, standing still
// while the machine sleeps or hibernates.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t UnbiasedTime() = 0;
};

} // namespace core
