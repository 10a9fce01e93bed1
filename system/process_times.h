#pragma once
// When a process was created: with its id, what tells it from a later
// process that was given the same id.
#include <windows.h>

#include <cstdint>
#include <optional>

namespace sys {

// GetProcessTimes' creation time as one number (100 ns since 1601, UTC);
// none when the handle lacks PROCESS_QUERY_(LIMITED_)INFORMATION.
std::optional<std::uint64_t> ProcessCreationTime(HANDLE process);

} // namespace sys
