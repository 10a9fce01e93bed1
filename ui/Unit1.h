#pragma once
// The main window: the program list, the countdown time and the buttons.
#include <windows.h>

#include <string>

#include "countdown/end_program.h"
#include "countdown/remembered_time.h"
#include "platform/accessibility.h"
#include "platform/controls.h"
#include "platform/display.h"
#include "programs/program_list.h"

// What the main window reaches outside itself; tests replace parts of it.
struct Form1Services {
    programs::ProgramListServices programList;
    programs::DropDownWidthServices dropDownWidth;
    void (*showMessage)(const std::wstring& text) = nullptr; // the simple message dialog when null
    void (*openManual)(HWND owner, const std::wstring& address) = nullptr;
    countdown::RememberedTimeLocation rememberedTime;
    countdown::EndServices end;
    void (*terminate)() = nullptr; // asks the application to terminate when null
    bool (*highContrast)() = platform::HighContrastOn;
    void (*setAccessibleName)(HWND control, const std::wstring& name) = platform::SetAccessibleName;
};

class TForm1 : public platform::TForm {
public:
    using Services = Form1Services;

    explicit TForm1(HINSTANCE instance, Services services = {});

    platform::TLabel Label1;
    platform::TLabel Label2;
    platform::TTimer Timer1;
    platform::TDateTimePicker DateTimePicker1;
    platform::TComboBox CB1;
    platform::TBitBtn BitBtn1;
    platform::TJvTransparentButton JvTransparentButton1;
    platform::TJvTransparentButton JvTransparentButton2;

    void FormShow();
    void Timer1Timer();
    void NaplnCB();
    void BitBtn1Click();
    void JvTransparentButton1Click();
    void JvTransparentButton2Click();

    static std::wstring CaptionText();
    static std::wstring ManualAddress();

    // F5 and F1 from anywhere in the window; the message loop translates them.
    HACCEL Accelerators() const { return accelerators_.get(); }
    int Dpi() const { return dpi_; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateControls();
    void AddPictureButton(platform::TJvTransparentButton& button, const wchar_t* hint, platform::Event onClick);
    // Places, sizes, fonts and pictures for the window's scale.
    void ApplyDpi(int dpi);
    void ApplyColours();
    void EndChosenProgram();
    void ApplyTimeSettings();
    void ShowUserMessage(const std::wstring& text);

    Services services_;
    HINSTANCE instance_;
    int dpi_ = 96;
    platform::UniqueFont formFont_;
    platform::UniqueFont controlFont_;
    platform::UniqueAccelerators accelerators_;
    HWND lastFocus_ = nullptr;
};

extern TForm1* Form1;
