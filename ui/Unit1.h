#pragma once
// The main window: the program list, the countdown time and the buttons.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/countdown/closing.h"
#include "core/countdown/countdown.h"
#include "core/programs/program_entry.h"
#include "core/programs/width_rule.h"
#include "system/system.h"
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
    ui::kit::TLabel Label1;
    ui::kit::TLabel Label2;
    ui::kit::TTimer Timer1;
    ui::kit::TDateTimePicker DateTimePicker1;
    ui::kit::TComboBox CB1;
    ui::kit::TBitBtn BitBtn1;
    ui::kit::TJvTransparentButton JvTransparentButton1;
    ui::kit::TJvTransparentButton JvTransparentButton2;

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
    // The window goes without its WM_DESTROY reaching this: the exits are
    // no longer told to it either.
    ~TForm1() override;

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
    const core::ProgramList& Programs() const { return programs_; }
    const core::Countdown& CountdownState() const { return countdown_; }
    // Whether the chosen program is being closed: from zero until it has gone.
    bool ClosingUnderWay() const { return closing_.Active(); }
    // Ends the countdown once its deadline has passed, and looks at the
    // closing once its grace or wait has, also while timer messages are held back.
    void KeepDeadline();
    void AfterMessage() override { KeepDeadline(); }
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
    // Shows what the countdown answered and does what it asks.
    void Apply(const core::Answer& answer);
    void EndChosenProgram(const core::Answer& end);
    // What the closing answers: wait on, or close Halvetor, or say it failed.
    // A failure ends it as a failed end does, before it is reported.
    void ApplyClosing(const std::function<core::CloseStep()>& next);
    void ClosingOver();
    void LookAtClosing();
    core::CloseRoles ClosingRoles() const;
    // The icon in the notification area while a countdown runs, and the warning from it.
    void ShowCountdownIcon(const core::Answer& answer);
    // The icon while the program is being closed: its tip says so, and
    // when what still runs will be ended.
    void ShowClosingIcon(std::optional<std::int64_t> forceInMs);
    // The icon with this tip: added where there is none (null where the
    // area takes none, asked again every few calls), its tip changed where
    // it differs.
    void ShowIconTip(std::wstring tip);
    void RunCommand(WORD id, WORD code);

    // The window's messages, one handler each.
    void OnWindowPosChanged(const WINDOWPOS& position);
    void OnTimer(UINT_PTR id);
    void OnProcessExited();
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
    core::Closing closing_;
    std::wstring closingEntry_;  // as the list showed it
    ui::kit::TTimer closeTimer_; // the closing's next look
    HINSTANCE instance_;
    int dpi_ = 96;
    bool restoring_ = false;     // minimised: the next restore looks at the scale again
    bool shown_ = false;         // FormShow has run: once, on the first show
    bool progressShown_ = false; // the taskbar button shows a countdown's progress
    sys::UniqueAccelerators accelerators_;
    HWND lastFocus_ = nullptr;
    // A member, so that it goes before the window (~TForm): the notices stop first.
    std::unique_ptr<sys::SleepWatch> sleepWatch_;
    // Goes before the window does, by the order of the members.
    std::unique_ptr<sys::NotificationIcon> countdownIcon_;
    std::wstring iconTip_;
    // Refused: asked again after this many ticks, at once by a new taskbar or countdown.
    static constexpr int kIconRetryTicks = 10;
    int iconRetryTicks_ = 0;
};

} // namespace ui
