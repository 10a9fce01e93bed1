#pragma once
// What the message loop waits on beside its messages: handles whose signal it
// passes back (a process held open that exits), so that nothing needs a timer
// while nothing happens.
#include <windows.h>

#include <cstddef>
#include <optional>
#include <span>

namespace platform {

// The most handles one wait takes beside the message queue.
inline constexpr size_t kMaxLoopWaits = MAXIMUM_WAIT_OBJECTS - 1;

struct LoopWait {
    std::span<const HANDLE> handles; // at most kMaxLoopWaits; valid until the next call to the source
    DWORD timeoutMs = INFINITE;      // when to come back with none signalled
};

class LoopWaits {
public:
    virtual ~LoopWaits() = default;
    // What to wait on now.
    virtual LoopWait Waits() = 0;
    // The handle at this index of the last Waits was signalled, or, with none,
    // its time ran out or the wait failed.
    virtual void Woken(std::optional<size_t> signalled) = 0;
};

} // namespace platform
