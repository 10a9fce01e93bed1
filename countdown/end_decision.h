#pragma once
// Whether the process now holding an id is the one that was listed, and what
// an attempt to end it came to. No Windows header here.
#include <cstdint>
#include <optional>

namespace countdown {

// Process ids are reused: a listed creation time must match the current one.
// Without one from the list, the id alone decides.
bool SameProcessInstance(std::optional<std::uint64_t> listed, std::optional<std::uint64_t> now);

enum class EndOutcome {
    Ended,           // the chosen program was ended
    Gone,            // it had exited already, or its id now belongs to another process
    Refused,         // it is still running: report it and stay open
    Failed,          // whether it runs could not be told: report it and stay open
};

} // namespace countdown
