#pragma once
// The main window: the program list, the countdown time and the buttons.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/countdown/countdown.h"
#include "core/programs/program_entry.h"
#include "core/programs/width_rule.h"
#include "system/system.h"
#include "ui/countdown_status.h"
#include "ui/kit/bit_btn.h"
#include "ui/kit/combo_box.h"
#include "ui/kit/date_time_picker.h"
#include "ui/kit/form.h"
#include "ui/kit/graphic_controls.h"
#include "ui/kit/timer.h"

namespace ui {

// The window's controls and what they draw with. A base listed before the
// form's window: made before it, and gone only after it.
struct TForm1Components {
    ui::kit::TLabel Label1;                             // "Názov programu:", beside the program list
    ui::kit::TLabel Label2;                             // "Odpočítavanie:", beside the countdown time
    ui::kit::TTimer Timer1;                             // the countdown's one timer
    ui::kit::TDateTimePicker DateTimePicker1;           // the countdown time
    ui::kit::TComboBox CB1;                             // the program list
    ui::kit::TBitBtn BitBtn1;                           // the start button, "Vypni"
    ui::kit::TJvTransparentButton JvTransparentButton1; // the picture button that refills the program list
    ui::kit::TJvTransparentButton JvTransparentButton2; // the picture button that opens the manual

protected:
    sys::UniqueFont formFont_;
    sys::UniqueFont controlFont_;
    sys::UniqueIcon bigIcon_; // the icons for another scale than the system's
    sys::UniqueIcon smallIcon_;
};

class TForm1 : public TForm1Components, public ui::kit::TForm {
public:
    // What the buttons and the shortcut keys send: start, F5 and refresh, F1 and manual.
    enum Command : WORD { kStartCommand = 103, kRefreshCommand = 201, kManualCommand = 202 };

    // The title of its messages and reports.
    static constexpr wchar_t kTitle[] = L"Halvetor";

    // Everything outside the window goes through system, which outlives it.
    // Throws when the window can't be made.
    TForm1(HINSTANCE instance, const sys::System& system, std::wstring title = kTitle);
    // The window is destroyed without its WM_DESTROY reaching this: process
    // exits are no longer posted to it either.
    ~TForm1() override;

    void FormShow();                  // the first show: the program list and the remembered time
    void Timer1Timer();               // the timer: the countdown reads the clock
    void NaplnCB();                   // refills the program list
    void BitBtn1Click();              // the start button: stores the time and starts the countdown
    void JvTransparentButton1Click(); // the refresh button (F5)
    void JvTransparentButton2Click(); // the manual button (F1)
    // The user's own changes: an entry picked, the time edited.
    void CB1Change();
    void DateTimePicker1Change();

    // What the last rebuild found; CB1 shows it entry by entry.
    const core::ProgramList& Programs() const { return programs_; }
    const core::Countdown& CountdownState() const { return countdown_; }
    // Whether the chosen program is being closed: from zero until it has gone.
    bool ClosingUnderWay() const { return countdown_.ClosingUnderWay(); }
    // Also to the front, or its taskbar button flashes until the user comes
    // where Windows won't bring it.
    void ComeForward() override;
    HACCEL Accelerators() const override { return accelerators_.get(); }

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
    // After every message: the countdown's deadline, and the close's next
    // step, come on time also while timer messages wait behind others.
    void OnAfterMessage() override;

private:
    void CreateControls();
    void AddPictureButton(ui::kit::TJvTransparentButton& button, Command command);
    // Places, sizes, fonts and pictures for the window's scale.
    void ApplyDpi(int dpi);
    void ApplyColours();
    // The window's icons for its scale.
    void ApplyIcons(int dpi);
    void ApplyTimeSettings();
    void NameForScreenReaders(HWND control);
    // Passes an event to the countdown and applies what it returns. Should
    // the event throw, the window shows the idle countdown before the
    // exception goes on to be reported.
    void Forward(const std::function<std::optional<core::Answer>()>& event);
    // Shows what the countdown returned and does what it asks.
    void Apply(const core::Answer& answer);
    void RunCommand(WORD id, WORD code);

    // The window's messages, one handler each.
    void OnWindowPosChanged(const WINDOWPOS& position);
    void OnTimer(UINT_PTR id);
    void OnProcessExited(core::ProcessId id);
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
    void OnNotificationIcon(LPARAM event);
    void ShowUserMessage(const std::wstring& text);
    // Through the desktop's shell, so that the browser runs as the user.
    bool OpenAsUser(const std::wstring& address);
    std::optional<core::ProgramEntry> ChosenEntry() const;
    core::ClockTicks Now() const { return system_.clock.UnbiasedTime(); }

    const sys::System system_;
    core::ProgramList programs_;
    core::MeasuredWidths widths_; // of the entries, in the list's font
    core::Countdown countdown_;
    HINSTANCE instance_;
    int dpi_ = 96;
    bool restoring_ = false; // minimised: the next restore checks the scale again
    sys::UniqueAccelerators accelerators_;
    HWND lastFocus_ = nullptr;
    // A member, so that it goes before the window (~TForm): the notices stop first.
    std::unique_ptr<sys::SleepWatch> sleepWatch_;
    // The taskbar button and the notification icon; made with the window.
    std::optional<CountdownStatus> status_;
};

} // namespace ui
