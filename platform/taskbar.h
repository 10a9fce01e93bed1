#pragma once
// The window's taskbar button: a progress bar and a flash. A taskbar that
// isn't there (no shell, or Explorer restarting) is ignored.
#include <windows.h>
#include <shobjidl.h>

#include <cstdint>

#include "platform/com.h"

namespace platform {

class TaskbarButton {
public:
    virtual ~TaskbarButton() = default;
    // A new taskbar was created: what was known of the old one is dropped.
    virtual void Reconnect() = 0;
    virtual void SetProgress(HWND window, std::uint64_t completed, std::uint64_t total) = 0;
    // Removes the progress and stops a flash.
    virtual void Clear(HWND window) = 0;
    // One flash of the button.
    virtual void Flash(HWND window) = 0;
};

// The shell's taskbar; COM must be initialised on the calling thread. Its
// object is made when the progress is first set, not before.
class ShellTaskbar final : public TaskbarButton {
public:
    void Reconnect() override;
    void SetProgress(HWND window, std::uint64_t completed, std::uint64_t total) override;
    void Clear(HWND window) override;
    void Flash(HWND window) override;

private:
    ITaskbarList3* List();

    UniqueCom<ITaskbarList3> list_;
    bool tried_ = false;
};

} // namespace platform
