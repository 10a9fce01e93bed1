#include "ui/kit/application.h"

#include <commctrl.h>

#include "ui/kit/form.h"

namespace ui::kit {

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
            // Windows makes WM_TIMER only when no other message is queued: a busy
            // queue would delay a timer.
            mainForm.AfterMessage();
        }
        ::WaitMessage();
    }
}

} // namespace ui::kit
