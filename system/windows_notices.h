#pragma once
// The message filter and the sleep notices' registration.
#include <windows.h>

#include <memory>

#include "system/window_notices.h"

namespace platform {

class WindowsNotices final : public WindowNotices {
public:
    void AllowMessageFromShell(HWND window, UINT message) override;
    std::unique_ptr<SleepWatch> WatchSuspendResume(HWND window) override;
};

} // namespace platform
