#pragma once
// The main window: the program list, the countdown time and the buttons.
#include <windows.h>

#include <string>

#include "countdown/end_program.h"
#include "countdown/remembered_time.h"
#include "platform/controls.h"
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
    platform::MonitorServices monitors;
};

class TForm1 : public platform::TForm {
public:
    using Services = Form1Services;

    explicit TForm1(HINSTANCE instance, Services services = {});
    ~TForm1() override;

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

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateControls(HINSTANCE instance);
    void AddPictureButton(platform::TJvTransparentButton& button, int left, int top, HINSTANCE instance, int glyph,
                          int frames, const wchar_t* hint, platform::Event onClick);
    void EndChosenProgram();
    void ApplyTimeSettings();
    void ShowUserMessage(const std::wstring& text);

    Services services_;
    platform::UniqueFont formFont_;
    platform::UniqueFont controlFont_;
    platform::UniqueIcon smallIcon_;
    HWND lastFocus_ = nullptr;
};

extern TForm1* Form1;
