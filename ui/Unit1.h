#pragma once
// The main window: the program list, the countdown time and the buttons.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "countdown/deadline.h"
#include "countdown/end_program.h"
#include "countdown/remembered_time.h"
#include "platform/accessibility.h"
#include "platform/controls.h"
#include "platform/display.h"
#include "platform/taskbar.h"
#include "programs/dropdown_width.h"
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
    // The clock the deadline is kept on: it stands still while the machine sleeps.
    BOOL(WINAPI* unbiasedTime)(PULONGLONG) = ::QueryUnbiasedInterruptTime;
    HWND(WINAPI* foregroundWindow)() = ::GetForegroundWindow;
    platform::TaskbarButton* taskbar = nullptr; // the shell's taskbar when null
    platform::MonitorServices monitors;
    bool (*highContrast)() = platform::HighContrastOn;
    void (*setAccessibleName)(HWND control, const std::wstring& name) = platform::SetAccessibleName;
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
    void DateTimePicker1Change();
    void NaplnCB();
    void BitBtn1Click();
    void JvTransparentButton1Click();
    void JvTransparentButton2Click();

    // What the last rebuild found; CB1 shows it entry by entry.
    const programs::ProgramList& Programs() const { return programs_; }
    // Ends the countdown once its deadline has passed, also while timer
    // messages are held back; the message loop calls it after each message.
    void KeepDeadline();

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
    countdown::ClockTicks Now() const;
    void SetDeadline();
    void StopCountdown();
    void ShowTime(platform::TimeOfDayMs time);
    void ShowProgress(std::int64_t remainingMs);
    platform::TaskbarButton& Taskbar();
    std::optional<programs::ProgramEntry> ChosenEntry() const;

    Services services_;
    programs::ProgramList programs_;
    std::unique_ptr<platform::TaskbarButton> shellTaskbar_;
    countdown::Deadline deadline_;
    bool settingPicker_ = false; // the picker's changes are ours, not the user's
    HINSTANCE instance_;
    int dpi_ = 96;
    platform::UniqueFont formFont_;
    platform::UniqueFont controlFont_;
    platform::UniqueIcon smallIcon_;
    platform::UniqueAccelerators accelerators_;
    HWND lastFocus_ = nullptr;
};

extern TForm1* Form1;
