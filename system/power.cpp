#include "system/power.h"

#include <utility>

#include "system/modules.h"

namespace platform {

namespace {

using RegisterFn = HPOWERNOTIFY(WINAPI*)(HANDLE, DWORD);
using UnregisterFn = BOOL(WINAPI*)(HPOWERNOTIFY);

} // namespace

SuspendResumeRegistration::SuspendResumeRegistration(HWND window) noexcept
{
    // On a standby that keeps the system working, only registered windows are told.
    static const auto registerFor =
        SystemFunction<RegisterFn>(L"user32.dll", "RegisterSuspendResumeNotification");
    if (registerFor)
        handle_ = registerFor(window, DEVICE_NOTIFY_WINDOW_HANDLE);
}

SuspendResumeRegistration::SuspendResumeRegistration(SuspendResumeRegistration&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr))
{
}

SuspendResumeRegistration& SuspendResumeRegistration::operator=(SuspendResumeRegistration&& other) noexcept
{
    if (this != &other) {
        SuspendResumeRegistration old(std::move(*this));
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

SuspendResumeRegistration::~SuspendResumeRegistration()
{
    static const auto unregister =
        SystemFunction<UnregisterFn>(L"user32.dll", "UnregisterSuspendResumeNotification");
    if (handle_ && unregister)
        unregister(handle_);
}

} // namespace platform
