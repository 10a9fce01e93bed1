#pragma once
// The main window: the program list, the countdown time and the buttons.
#include <windows.h>

#include <optional>
#include <string>

#include "countdown/countdown.h"
#include "platform/bit_btn.h"
#include "platform/combo_box.h"
#include "platform/date_time_picker.h"
#include "platform/form.h"
#include "platform/graphic_controls.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "programs/program_entry.h"
#include "programs/width_rule.h"

// The window's controls and what they draw with. A base listed before the
// form's window: made before it, and gone only after it.
struct TForm1Components {
    platform::TLabel Label1;
    platform::TLabel Label2;
    platform::TTimer Timer1;
    platform::TDateTimePicker DateTimePicker1;
    platform::TComboBox CB1;
    platform::TBitBtn BitBtn1;
    platform::TJvTransparentButton JvTransparentButton1;
    platform::TJvTransparentButton JvTransparentButton2;

protected:
    platform::UniqueFont formFont_;
    platform::UniqueFont controlFont_;
    platform::UniqueIcon bigIcon_; // the icons for another scale than the system's
    platform::UniqueIcon smallIcon_;
};

class TForm1 : public TForm1Components, public platform::TForm {
public:
    // What the buttons and the shortcut keys send: start, F5 and refresh, F1 and manual.
    enum Command : WORD { kStartCommand = 103, kRefreshCommand = 201, kManualCommand = 202 };

    // Everything outside the window goes through system, which outlives it.
    // Throws when the window can't be made.
    TForm1(HINSTANCE instance, const platform::System& system);

    void FormShow();
    void Timer1Timer();
    void NaplnCB();
    void BitBtn1Click();
    void JvTransparentButton1Click();
    void JvTransparentButton2Click();
    // The user's own changes: an entry picked, the time edited.
    void CB1Change();
    void DateTimePicker1Change();

    // What the last rebuild found; CB1 shows it entry by entry.
    const programs::ProgramList& Programs() const { return programs_; }
    const countdown::Countdown& CountdownState() const { return countdown_; }
    // Ends the countdown once its deadline has passed, also while timer
    // messages are held back.
    void KeepDeadline();
    void AfterMessage() override { KeepDeadline(); }
    HACCEL Accelerators() const override { return accelerators_.get(); }
    // The processes the list asked about, let go as each exits.
    platform::LoopWaits* Waits() override { return system_.processes.ExitWaits(); }

    static std::wstring CaptionText();
    static std::wstring ManualAddress();
    // Where the manual is, for a user whose browser couldn't be asked to open it.
    static std::wstring ManualAddressText();
    // What Explorer sends when the taskbar, and the window's button on it, come anew.
    static UINT TaskbarCreatedMessage();
    static UINT TaskbarButtonCreatedMessage();

    int Dpi() const { return dpi_; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateControls();
    void AddPictureButton(platform::TJvTransparentButton& button, const wchar_t* hint, Command command);
    // Places, sizes, fonts and pictures for the window's scale.
    void ApplyDpi(int dpi);
    void ApplyColours();
    // The window's icons for its scale.
    void ApplyIcons(int dpi);
    void ApplyTimeSettings();
    void NameForScreenReaders(HWND control);
    // Shows what the countdown answered and does what it asks.
    void Apply(const countdown::Answer& answer);
    void EndChosenProgram(const countdown::Answer& end);
    void RunCommand(WORD id, WORD code);

    // The window's messages, one handler each.
    void OnShowWindow(bool shown, LPARAM reason);
    void OnTimer(UINT_PTR id);
    void OnNotify(const NMHDR& header);
    void OnSettingChange();
    void OnSysColorChange(WPARAM wParam, LPARAM lParam);
    void OnDpiChanged(int dpi, const RECT& suggested);
    SIZE OnGetDpiScaledSize(int dpi) const;
    void OnSize(WPARAM kind);
    void OnPowerBroadcast(WPARAM event);
    void OnActivate(bool active);
    void OnTaskbarCreated();
    void OnTaskbarButtonCreated();
    void ShowUserMessage(const std::wstring& text);
    // Through the desktop's shell, so that the browser runs as the user.
    bool OpenAsUser(const std::wstring& address);
    std::optional<programs::ProgramEntry> ChosenEntry() const;
    countdown::ClockTicks Now() const { return system_.clock.UnbiasedTime(); }

    programs::ProgramList programs_;
    programs::MeasuredWidths widths_; // of the entries, in the list's font
    countdown::Countdown countdown_;
    HINSTANCE instance_;
    int dpi_ = 96;
    bool restoring_ = false; // minimised: the next restore looks at the scale again
    bool progressShown_ = false; // the taskbar button shows a countdown's progress
    platform::UniqueAccelerators accelerators_;
    HWND lastFocus_ = nullptr;
};

extern TForm1* Form1;
