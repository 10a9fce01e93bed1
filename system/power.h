#pragma once
// A window's registration for the machine's sleep and waking notices.
#include <windows.h>

namespace platform {

class SuspendResumeRegistration {
public:
    SuspendResumeRegistration() noexcept = default;
    // Where Windows has it (8 and later); before, the notices come to every
    // top-level window unasked.
    explicit SuspendResumeRegistration(HWND window) noexcept;
    SuspendResumeRegistration(const SuspendResumeRegistration&) = delete;
    SuspendResumeRegistration& operator=(const SuspendResumeRegistration&) = delete;
    SuspendResumeRegistration(SuspendResumeRegistration&& other) noexcept;
    SuspendResumeRegistration& operator=(SuspendResumeRegistration&& other) noexcept;
    ~SuspendResumeRegistration();

private:
    HPOWERNOTIFY handle_ = nullptr;
};

} // namespace platform
