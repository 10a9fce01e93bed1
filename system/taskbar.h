#pragma once
// The window's taskbar button: a progress bar and a flash. A taskbar that
// isn't there (no shell, or Explorer restarting) is ignored.
#include <windows.h>
#include <shobjidl.h>

#include <cstdint>
#include <optional>

#include "system/com.h"

namespace sys {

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
    // The button flashes until the window comes to the front.
    virtual void FlashUntilActive(HWND window) = 0;
};

// The shell's taskbar. Its object is made when the progress is first set,
// not before, and on the thread that uses and destroys this.
class ShellTaskbar final : public TaskbarButton {
public:
    void Reconnect() override;
    void SetProgress(HWND window, std::uint64_t completed, std::uint64_t total) override;
    void Clear(HWND window) override;
    void Flash(HWND window) override;
    void FlashUntilActive(HWND window) override;

private:
    ITaskbarList3* List();

    // Kept for as long as the object: the last CoUninitialize unloads the
    // server's DLL, and a Release after it would call into unloaded code.
    std::optional<ComApartment> apartment_;
    UniqueCom<ITaskbarList3> list_;
    bool tried_ = false;
};

} // namespace sys
