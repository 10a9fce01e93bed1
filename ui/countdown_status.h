#pragma once
// The countdown as the taskbar shows it: the button's progress and flash,
// and the icon in the notification area with its tip and the warning.
#include <windows.h>

#include <memory>
#include <string>

#include "core/countdown/countdown.h"
#include "system/system.h"

namespace ui {

class CountdownStatus {
public:
    CountdownStatus(const sys::System& system, HWND window, int iconResource);

    // Shows what the countdown returned.
    void Show(const core::Answer& answer);
    // The window's first show: from now on the icon is added. The countdown
    // that runs from the window's creation is the design time's, which the
    // first show stops, so a window started hidden shows no icon for it.
    void FirstShown() { windowShown_ = true; }
    bool WindowShown() const { return windowShown_; }
    // Explorer started again: the new taskbar knows neither the progress
    // nor the icon, which the next Show adds anew.
    void TaskbarCreated();
    // Removes the icon; the window is being destroyed.
    void RemoveIcon();

private:
    void ShowTip(const std::wstring& tip);

    const sys::System& system_;
    HWND window_;
    int iconResource_;
    bool windowShown_ = false;
    bool progressShown_ = false; // the button shows a countdown's progress
    std::unique_ptr<sys::NotificationIcon> icon_;
    std::wstring tip_;
    core::Phase phase_ = core::Phase::Idle; // of the last answer shown
    // Where the notification area takes no icon, it is asked again after
    // this many answers, at once by a new taskbar or phase.
    static constexpr int kIconRetryAnswers = 10;
    int retryAnswers_ = 0;
};

} // namespace ui
