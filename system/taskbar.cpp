#include "system/taskbar.h"

namespace sys {

void ShellTaskbar::Reconnect()
{
    list_.reset();
    tried_ = false;
}

void ShellTaskbar::SetProgress(HWND window, std::uint64_t completed, std::uint64_t total)
{
    if (ITaskbarList3* list = List()) {
        list->SetProgressState(window, TBPF_NORMAL);
        list->SetProgressValue(window, completed, total);
    }
}

void ShellTaskbar::Clear(HWND window)
{
    // Nothing to clear when the taskbar object was never made.
    if (list_)
        list_->SetProgressState(window, TBPF_NOPROGRESS);
    FLASHWINFO stop{sizeof(stop), window, FLASHW_STOP, 0, 0};
    ::FlashWindowEx(&stop);
}

void ShellTaskbar::Flash(HWND window)
{
    FLASHWINFO flash{sizeof(flash), window, FLASHW_TRAY, 1, 0};
    ::FlashWindowEx(&flash);
}

void ShellTaskbar::FlashUntilActive(HWND window)
{
    FLASHWINFO flash{sizeof(flash), window, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    ::FlashWindowEx(&flash);
}

// Made at first use; a failure is not retried until a new taskbar appears.
ITaskbarList3* ShellTaskbar::List()
{
    if (!list_ && !tried_) {
        tried_ = true;
        if (!apartment_)
            apartment_.emplace();
        if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                      list_.put_void()))
            || FAILED(list_->HrInit()))
            list_.reset();
    }
    return list_.get();
}

} // namespace sys
