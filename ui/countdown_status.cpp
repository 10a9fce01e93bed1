#include "ui/countdown_status.h"

#include <utility>

#include "core/countdown/warning_text.h"

namespace ui {

CountdownStatus::CountdownStatus(const sys::System& system, HWND window, int iconResource)
    : system_(system), window_(window), iconResource_(iconResource)
{
}

void CountdownStatus::Show(const core::Answer& answer)
{
    if (answer.phase == core::Phase::Counting) {
        system_.taskbar.SetProgress(window_, answer.progress.completed, answer.progress.total);
        progressShown_ = true;
        if (answer.flash && system_.foreground.ForegroundWindow() != window_)
            system_.taskbar.Flash(window_);
    } else if (std::exchange(progressShown_, false)) {
        // Only a countdown's progress and flash go: a flash that waits for
        // the user after a failed end stays.
        system_.taskbar.Clear(window_);
    }
    if (std::exchange(phase_, answer.phase) != answer.phase)
        retryAnswers_ = 0;

    if (!answer.tip) {
        // Explorer may be slow to remove the icon: only once the program has
        // gone, and before anything is said.
        icon_.reset();
        return;
    }
    if (!windowShown_)
        return;
    ShowTip(*answer.tip);
    if (answer.warn && icon_)
        icon_->Warn(core::kWarningTitle, core::WarningText(*answer.warn));
}

void CountdownStatus::ShowTip(const std::wstring& tip)
{
    if (icon_) {
        if (tip != tip_)
            icon_->SetTip(tip);
    } else if (retryAnswers_ == 0 || --retryAnswers_ == 0) {
        icon_ = system_.notifications.AddIcon(window_, iconResource_, tip);
        // No notification area, or Explorer too busy to reply (at sign-in):
        // nothing to report, the countdown goes on.
        retryAnswers_ = icon_ ? 0 : kIconRetryAnswers;
    }
    tip_ = tip;
}

void CountdownStatus::TaskbarCreated()
{
    system_.taskbar.Reconnect();
    progressShown_ = false;
    icon_.reset();
    retryAnswers_ = 0;
}

void CountdownStatus::RemoveIcon()
{
    icon_.reset();
}

} // namespace ui
