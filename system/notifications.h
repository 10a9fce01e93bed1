#pragma once
// The window's icon in the notification area while a countdown runs, and the
// warning shown from it (a toast on Windows 10 and 11, a balloon before).
// Where there is no notification area (no Explorer, a kiosk shell) nothing
// shows and nothing is reported.
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>

namespace sys {

// Whether the icon's message reports a click, or a keyboard selection, on
// the icon or on its notification.
bool ChoosesIcon(LPARAM lParam);

// One icon of a window; it leaves the notification area when this is destroyed.
class NotificationIcon {
public:
    virtual ~NotificationIcon() = default;
    virtual void SetTip(const std::wstring& tip) = 0;
    // A notification from the icon, with the warning sign.
    virtual void Warn(const std::wstring& title, const std::wstring& text) = 0;
};

class Notifications {
public:
    virtual ~Notifications() = default;
    // The window's icon, drawn from an icon resource of the window's module,
    // with its tip; null where the notification area did not add it.
    virtual std::unique_ptr<NotificationIcon> AddIcon(HWND window, int iconResource, const std::wstring& tip) = 0;
};

// The shell's notification area. An icon is known by its window and a
// number, never by a GUID: Windows binds a GUID to the exe's path, and
// Halvetor is a portable exe that users move.
class ShellNotifications final : public Notifications {
public:
    // The shell's call, with Shell_NotifyIconW's signature.
    using NotifyFunction = BOOL(WINAPI*)(DWORD message, NOTIFYICONDATAW* data);

    // Through shell32's Shell_NotifyIconW, loaded with the first icon.
    ShellNotifications();
    explicit ShellNotifications(NotifyFunction notify) : notify_(notify) {}

    std::unique_ptr<NotificationIcon> AddIcon(HWND window, int iconResource, const std::wstring& tip) override;

private:
    NotifyFunction notify_;
};

} // namespace sys
