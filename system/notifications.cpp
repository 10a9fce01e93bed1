#include "system/notifications.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <utility>

#include "core/countdown/warning_text.h"
#include "system/screen.h"
#include "system/window_messages.h"
#include "system/modules.h"
#include "system/unique_handle.h"

namespace sys {

namespace {

using LoadIconMetricFn = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, HICON*);
constexpr UINT kIconNumber = 1;

static_assert(sizeof(NOTIFYICONDATAW::szTip) / sizeof(wchar_t) == core::kTipMaxChars + 1);
static_assert(sizeof(NOTIFYICONDATAW::szInfoTitle) / sizeof(wchar_t) == core::kWarningTitleMaxChars + 1);
static_assert(sizeof(NOTIFYICONDATAW::szInfo) / sizeof(wchar_t) == core::kWarningMaxChars + 1);

BOOL WINAPI NotifyThroughShell(DWORD message, NOTIFYICONDATAW* data)
{
    // The shell is loaded with the first countdown, not before the first paint.
    static SystemLibrary shell32(L"shell32.dll");
    const auto notify = shell32.Function<ShellNotifications::NotifyFunction>("Shell_NotifyIconW");
    return notify && notify(message, data);
}

template <size_t N>
void CopyText(wchar_t (&to)[N], const std::wstring& text)
{
    const size_t count = std::min(text.size(), N - 1);
    std::copy_n(text.c_str(), count, to);
    to[count] = L'\0';
}

NOTIFYICONDATAW IconData(HWND window)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = kIconNumber;
    return data;
}

// The icon's own image for the notification area's scale.
UniqueIcon SmallIcon(HINSTANCE module, int resource)
{
    // In comctl32 version 6 only, which the manifest brings.
    static const auto loadMetric = SystemFunction<LoadIconMetricFn>(L"comctl32.dll", "LoadIconMetric");
    HICON icon = nullptr;
    if (loadMetric && SUCCEEDED(loadMetric(module, MAKEINTRESOURCEW(resource), LIM_SMALL, &icon)))
        return UniqueIcon(icon);
    return WindowsScreen().IconOfSize(module, resource, ::GetSystemMetrics(SM_CXSMICON));
}

class ShellIcon final : public NotificationIcon {
public:
    ShellIcon(ShellNotifications::NotifyFunction notify, HWND window, UniqueIcon icon, std::wstring tip)
        : notify_(notify), window_(window), icon_(std::move(icon)), tip_(std::move(tip))
    {
    }
    ~ShellIcon() override
    {
        NOTIFYICONDATAW data = IconData(window_);
        // Gone already with a restarted Explorer: nothing to remove then.
        notify_(NIM_DELETE, &data);
    }

    void SetTip(const std::wstring& tip) override
    {
        NOTIFYICONDATAW data = IconData(window_);
        data.uFlags = NIF_TIP | NIF_SHOWTIP;
        CopyText(data.szTip, tip);
        tip_ = tip;
        // A notification area that doesn't respond keeps the old tip.
        notify_(NIM_MODIFY, &data);
    }

    void Warn(const std::wstring& title, const std::wstring& text) override
    {
        NOTIFYICONDATAW data = IconData(window_);
        // Under version 4 a call without NIF_SHOWTIP hides the standard tip.
        data.uFlags = NIF_INFO | NIF_TIP | NIF_SHOWTIP;
        CopyText(data.szTip, tip_);
        data.dwInfoFlags = NIIF_WARNING;
        CopyText(data.szInfoTitle, title);
        CopyText(data.szInfo, text);
        // Focus Assist may hold it back: that is the user's setting.
        notify_(NIM_MODIFY, &data);
    }

private:
    ShellNotifications::NotifyFunction notify_;
    HWND window_;
    UniqueIcon icon_;
    std::wstring tip_; // as last set: each call that shows the tip passes it
};

} // namespace

bool ChoosesIcon(LPARAM lParam)
{
    // Version 4 puts the event in lParam's low word, the icon's number in the high one.
    const UINT event = LOWORD(lParam);
    return event == NIN_SELECT || event == NIN_KEYSELECT || event == NIN_BALLOONUSERCLICK;
}

ShellNotifications::ShellNotifications() : notify_(NotifyThroughShell) {}

std::unique_ptr<NotificationIcon> ShellNotifications::AddIcon(HWND window, int iconResource, const std::wstring& tip)
{
    const auto module = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(window, GWLP_HINSTANCE));
    UniqueIcon icon = SmallIcon(module, iconResource);
    NOTIFYICONDATAW data = IconData(window);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = kNotificationIconMessage;
    data.hIcon = icon.get();
    CopyText(data.szTip, tip);
    if (!notify_(NIM_ADD, &data)) {
        // Explorer may give up waiting yet add the icon later (busy at sign-in):
        // none of ours is left behind for the next try.
        NOTIFYICONDATAW stale = IconData(window);
        notify_(NIM_DELETE, &stale);
        return nullptr; // no notification area: the countdown goes on without
    }
    data.uVersion = NOTIFYICON_VERSION_4;
    // If NIM_SETVERSION is refused, the clicks come as older versions send them.
    notify_(NIM_SETVERSION, &data);
    return std::make_unique<ShellIcon>(notify_, window, std::move(icon), tip);
}

} // namespace sys
