#include "ui/kit/application.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/kit/form.h"

namespace platform {

TApplication Application;

void TApplication::Initialize()
{
    INITCOMMONCONTROLSEX init{};
    init.dwSize = sizeof(init);
    init.dwICC = ICC_STANDARD_CLASSES | ICC_DATE_CLASSES;
    ::InitCommonControlsEx(&init);
}

int TApplication::Run(TForm& mainForm)
{
    MainWindow = mainForm.Handle();
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                MainWindow = nullptr;
                return 0;
            }
            // Shortcut keys are taken before a control can turn them into anything
            // else (F1 into WM_HELP); tab and arrow keys move between the controls.
            HACCEL keys = mainForm.Accelerators();
            const bool shortcut = keys && ::TranslateAcceleratorW(MainWindow, keys, &msg);
            if (!shortcut && !::IsDialogMessageW(MainWindow, &msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            // WM_TIMER comes only when no other message waits: a queue kept busy
            // would hold a timer back.
            mainForm.AfterMessage();
        }
        WaitForMore(mainForm.Waits());
    }
}

void TApplication::WaitForMore(LoopWaits* waits)
{
    // With nothing else to wait on, as GetMessage waits.
    if (!waits) {
        ::WaitMessage();
        return;
    }
    const LoopWait wait = waits->Waits();
    const auto count = static_cast<DWORD>(std::min(wait.handles.size(), kMaxLoopWaits));
    // Any message wakes it, a timer's among them: a due tick is never held back.
    const DWORD woken =
        ::MsgWaitForMultipleObjectsEx(count, wait.handles.data(), wait.timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken >= WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + count) {
        waits->Woken(woken - WAIT_OBJECT_0);
    } else if (woken == WAIT_TIMEOUT) {
        waits->Woken(std::nullopt);
    } else if (woken == WAIT_FAILED) {
        // A handle that can't be waited on: looked at without waiting, and the
        // messages waited for as before, so that a failing wait can't spin.
        waits->Woken(std::nullopt);
        ::WaitMessage();
    }
}

void TApplication::Terminate()
{
    ::PostQuitMessage(0);
}

} // namespace platform
