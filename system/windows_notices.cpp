#include "system/windows_notices.h"

#include "system/power.h"

namespace platform {

namespace {

class RegisteredSleepWatch final : public SleepWatch {
public:
    explicit RegisteredSleepWatch(HWND window) : registration_(window) {}

private:
    SuspendResumeRegistration registration_;
};

} // namespace

void WindowsNotices::AllowMessageFromShell(HWND window, UINT message)
{
    // Without it the message only doesn't come: nothing to report.
    ::ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr);
}

std::unique_ptr<SleepWatch> WindowsNotices::WatchSuspendResume(HWND window)
{
    return std::make_unique<RegisteredSleepWatch>(window);
}

} // namespace platform
