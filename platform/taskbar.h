#pragma once
// The window's taskbar button: a progress bar and a flash. A taskbar that
// isn't there (no shell, or Explorer restarting) is ignored.
#include <windows.h>

#include <cstdint>
#include <memory>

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

// The shell's taskbar; COM must be initialised on the calling thread.
std::unique_ptr<TaskbarButton> ShellTaskbarButton();

} // namespace platform
