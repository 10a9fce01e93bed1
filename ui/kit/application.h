#pragma once
// The application object: its title, and the message loop of its main form.
#include <windows.h>

#include <string>

#include "system/loop_waits.h"

namespace platform {

class TForm;

class TApplication {
public:
    // Titles the message dialogs and error reports.
    std::wstring Title;
    // The main form's window while the message loop runs; dialogs are modal to it.
    HWND MainWindow = nullptr;

    void Initialize();
    // Runs the message loop of the main form until the application is asked
    // to terminate or the form's window is gone.
    int Run(TForm& mainForm);
    // Posts the quit message: the loop ends after the current message.
    void Terminate();

private:
    // Until a message comes, or what the form waits on besides is signalled.
    static void WaitForMore(LoopWaits* waits);
};

extern TApplication Application;

} // namespace platform
