#pragma once
// The application object: its title, and the message loop of its main form.
#include <windows.h>

namespace ui::kit {

class TForm;

class TApplication {
public:
    // The main form's window while the message loop runs; dialogs are modal to it.
    HWND MainWindow = nullptr;

    void Initialize();
    // Runs the message loop of the main form until the application is asked
    // to terminate or the form's window is gone.
    int Run(TForm& mainForm);
};

extern TApplication Application;

} // namespace ui::kit
