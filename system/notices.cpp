#include "system/notices.h"

#include "system/modules.h"

namespace sys {

namespace {

using RegisterFn = HPOWERNOTIFY(WINAPI*)(HANDLE, DWORD);
using UnregisterFn = BOOL(WINAPI*)(HPOWERNOTIFY);

// The window's registration for the notices, where Windows has it (8 and
// later); before, they come to every top-level window unasked.
class SuspendResumeRegistration final : public SleepWatch {
public:
    explicit SuspendResumeRegistration(HWND window) noexcept
    {
        // On a standby that keeps the system working, only registered windows are notified.
        static const auto registerFor = SystemFunction<RegisterFn>(L"user32.dll", "RegisterSuspendResumeNotification");
        if (registerFor)
            handle_ = registerFor(window, DEVICE_NOTIFY_WINDOW_HANDLE);
    }
    SuspendResumeRegistration(const SuspendResumeRegistration&) = delete;
    SuspendResumeRegistration& operator=(const SuspendResumeRegistration&) = delete;
    ~SuspendResumeRegistration() override
    {
        static const auto unregister = SystemFunction<UnregisterFn>(L"user32.dll",
                                                                    "UnregisterSuspendResumeNotification");
        if (handle_ && unregister)
            unregister(handle_);
    }

private:
    HPOWERNOTIFY handle_ = nullptr;
};

} // namespace

void WindowsNotices::AllowMessageFromShell(HWND window, UINT message)
{
    // Without it the message just doesn't arrive: nothing to report.
    ::ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr);
}

std::unique_ptr<SleepWatch> WindowsNotices::WatchSuspendResume(HWND window)
{
    return std::make_unique<SuspendResumeRegistration>(window);
}

} // namespace sys
