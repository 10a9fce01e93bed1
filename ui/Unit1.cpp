#include "ui/Unit1.h"

#include <shellapi.h>

#include "app/resource_ids.h"
#include "halvetor_config.h"
#include "platform/application.h"
#include "platform/locale_settings.h"
#include "programs/selection.h"
#include "ui/form_layout.h"

TForm1* Form1 = nullptr;

namespace {

enum ControlId { kComboId = 101, kPickerId = 102, kStartId = 103 };
enum CommandId : WORD { kRefreshCommand = 201, kManualCommand = 202 };
constexpr UINT_PTR kTimerId = 1;
constexpr COLORREF kSkyBlue = RGB(166, 202, 240);

const wchar_t kListFailed[] = L"Chyba: Neviem získať zoznam programov zo systému !";
const wchar_t kEndFailed[] = L"Chyba: Neviem ukončiť zvolený program !";

void ShellOpen(HWND owner, const std::wstring& address)
{
    // Nothing is reported when no handler opens it.
    ::ShellExecuteW(owner, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The time the picker holds before anything is loaded into it.
constexpr SYSTEMTIME kDesignTime{2010, 11, 4, 25, 12, 15, 57, 125};

// The picture drawn for a scale: the double-size ones sit ten ids on.
int PictureFor(int resourceId, int dpi)
{
    return ui::PictureScaleFor(dpi) == 2 ? resourceId + (IDB_STOPWATCH_2X - IDB_STOPWATCH) : resourceId;
}

void Place(platform::TGraphicControl& control, const ui::Box& box)
{
    control.Left = box.left, control.Top = box.top;
    control.Width = box.width, control.Height = box.height;
}

void Place(platform::TWinControl& control, const ui::Box& box)
{
    control.SetBounds(box.left, box.top, box.width, box.height);
}

// A label's text without its colon names the control beside it.
std::wstring NameFromCaption(std::wstring caption)
{
    if (!caption.empty() && caption.back() == L':')
        caption.pop_back();
    return caption;
}

} // namespace

std::wstring TForm1::CaptionText()
{
    return L" Halvetor  1.0   .: " HALVETOR_MAKER_WEB_W L" :.";
}

std::wstring TForm1::ManualAddress()
{
    return L"https://" HALVETOR_MAKER_WEB_W L"/halvetor";
}

TForm1::TForm1(HINSTANCE instance, Services services) : services_(services), instance_(instance)
{
    if (!services_.taskbar)
        shellTaskbar_ = platform::ShellTaskbarButton();
    // Sized for the system's scale; the monitor the window lands on may have another.
    const int systemDpi = platform::SystemDpi();
    const ui::FormLayout scaled = ui::FormLayoutFor(systemDpi);
    Layout layout;
    layout.caption = CaptionText();
    layout.clientWidth = scaled.clientWidth;
    layout.clientHeight = scaled.clientHeight;
    layout.dpi = systemDpi;
    layout.color = kSkyBlue;
    layout.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    layout.exStyle = WS_EX_CONTROLPARENT;
    layout.icon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_MAIN));
    // The icon's own small image, not the big one shrunk. Not shared: a
    // shared load may hand back the big one already loaded.
    smallIcon_.reset(static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_MAIN), IMAGE_ICON,
                                                     ::GetSystemMetrics(SM_CXSMICON),
                                                     ::GetSystemMetrics(SM_CYSMICON), 0)));
    layout.smallIcon = smallIcon_.get();
    layout.monitors = services_.monitors;
    CreateForm(instance, layout);
    CreateControls();
    ApplyColours();
    ApplyDpi(platform::WindowDpi(Handle()));

    ACCEL keys[] = {{FVIRTKEY, VK_F5, kRefreshCommand}, {FVIRTKEY, VK_F1, kManualCommand}};
    accelerators_.reset(::CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys))));
}

TForm1::~TForm1()
{
    DestroyHandle();
}

void TForm1::CreateControls()
{
    // Places, sizes and fonts come with the window's scale (ApplyDpi).
    Label1.Caption = L"Názov programu:";
    AddGraphicControl(&Label1);

    Label2.Caption = L"Odpočítavanie:";
    AddGraphicControl(&Label2);

    // Created enabled, like any timer; showing the window switches it off.
    Timer1.Attach(Handle(), kTimerId);
    Timer1.Interval = 1000;
    Timer1.SetEnabled(true);

    // Creation order is the tab order: list, picker, start button.
    CB1.Create(Handle(), kComboId, 0, 0, 0, 0, nullptr);
    CB1.AutoDropDown = true;

    DateTimePicker1.Create(Handle(), kPickerId, 0, 0, 0, 0, nullptr, kDesignTime);
    ApplyTimeSettings();
    // Until the window is shown the timer counts down the picker's time.
    deadline_ = countdown::DeadlineFrom(Now(), DateTimePicker1.Time());

    BitBtn1.Create(Handle(), kStartId, 0, 0, 0, 0, nullptr, L"Vypni");
    BitBtn1.Hint = L"Spustí odpočítavanie";
    BitBtn1.OnClick = [this] { BitBtn1Click(); };

    AddPictureButton(JvTransparentButton1, L"Znovu načíta zoznam programov", [this] { JvTransparentButton1Click(); });
    AddPictureButton(JvTransparentButton2, L"Manuál pre prácu s programom", [this] { JvTransparentButton2Click(); });

    // Screen readers name the list and the picker after the labels beside them.
    services_.setAccessibleName(CB1.Handle(), NameFromCaption(Label1.Caption));
    services_.setAccessibleName(DateTimePicker1.Handle(), NameFromCaption(Label2.Caption));
}

void TForm1::AddPictureButton(platform::TJvTransparentButton& button, const wchar_t* hint, platform::Event onClick)
{
    button.Hint = hint;
    button.Owner = this;
    button.OnClick = std::move(onClick);
    AddGraphicControl(&button);
}

void TForm1::ApplyDpi(int dpi)
{
    dpi_ = dpi;
    const ui::FormLayout layout = ui::FormLayoutFor(dpi);

    // Fonts made for this scale; the old ones go once no control uses them.
    platform::UniqueFont formFont = platform::CreateControlFont({L"Tahoma", layout.formFontHeight, false});
    platform::UniqueFont controlFont = platform::CreateControlFont({L"Tahoma", layout.controlFontHeight, true});
    ::SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(formFont.get()), FALSE);
    Label1.Font = Label2.Font = controlFont.get();
    for (platform::TWinControl* control : std::initializer_list<platform::TWinControl*>{&CB1, &DateTimePicker1, &BitBtn1})
        control->SetFont(controlFont.get());
    formFont_ = std::move(formFont);
    controlFont_ = std::move(controlFont);

    Place(Label1, layout.label1);
    Place(Label2, layout.label2);
    // A drop-down list's window height is that of the open list.
    CB1.SetBounds(layout.list.left, layout.list.top, layout.list.width, layout.listDropHeight);
    CB1.SetClosedHeight(layout.list.height);
    CB1.SetItemHeight(layout.listItemHeight);
    Place(DateTimePicker1, layout.picker);
    Place(BitBtn1, layout.startButton);
    BitBtn1.LoadGlyph(instance_, PictureFor(IDB_STOPWATCH, dpi), 2, layout.startGlyphMargin);
    Place(JvTransparentButton1, layout.refreshButton);
    JvTransparentButton1.LoadGlyph(instance_, PictureFor(IDB_REFRESH, dpi), 1);
    Place(JvTransparentButton2, layout.helpButton);
    JvTransparentButton2.LoadGlyph(instance_, PictureFor(IDB_HELP, dpi), 2);
    // The entries are measured again in the new font (an empty list is filled and measured on show).
    if (!programs_.empty())
        programs::FitDropDownWidth(CB1, programs_, -1, services_.dropDownWidth);

    SetClientSize(layout.clientWidth, layout.clientHeight);
    ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TForm1::ApplyColours()
{
    // High contrast: the user's own colours instead of the sky blue.
    SetColor(services_.highContrast() ? ::GetSysColor(COLOR_WINDOW) : kSkyBlue);
}

void TForm1::ShowUserMessage(const std::wstring& text)
{
    (services_.showMessage ? services_.showMessage : platform::ShowMessage)(text);
}

void TForm1::ApplyTimeSettings()
{
    DateTimePicker1.SetFormat(platform::PickerFormatString(platform::CurrentTimeSettings()));
}

void TForm1::FormShow()
{
    Timer1.SetEnabled(false);
    NaplnCB();
    DateTimePicker1.SetTime(countdown::LoadCountdownTime(services_.rememberedTime, platform::CurrentTimeSettings()));
}

void TForm1::NaplnCB()
{
    const auto before = ChosenEntry();
    bool listed = true;
    programs_ = programs::BuildProgramList(services_.programList, listed);
    {
        platform::ComboUpdate update(CB1);
        CB1.Clear();
        for (size_t i = 0; i < programs_.size(); ++i) {
            // The box and the list stay in step: what the box can't take is dropped.
            if (CB1.AddItem(programs_[i].text) < 0) {
                programs_.resize(i);
                break;
            }
        }
    }
    if (!listed)
        ShowUserMessage(kListFailed);
    CB1.SetItemIndex(programs::ChooseAfterRebuild(before, programs_));
    programs::FitDropDownWidth(CB1, programs_, -1, services_.dropDownWidth);
}

std::optional<programs::ProgramEntry> TForm1::ChosenEntry() const
{
    const int index = CB1.ItemIndex();
    if (index < 0 || static_cast<size_t>(index) >= programs_.size())
        return std::nullopt;
    return programs_[static_cast<size_t>(index)];
}

countdown::ClockTicks TForm1::Now() const
{
    ULONGLONG now = 0;
    services_.unbiasedTime(&now);
    return now;
}

void TForm1::Timer1Timer()
{
    const std::int64_t remaining = countdown::RemainingMs(deadline_, Now());
    ShowTime(countdown::ShownTime(remaining));
    if (remaining > 0) {
        Timer1.SetInterval(countdown::NextTickMs(remaining));
        ShowProgress(remaining);
        if (countdown::InLastSeconds(remaining) && services_.foregroundWindow() != Handle())
            Taskbar().Flash(Handle());
        return;
    }
    StopCountdown();
    EndChosenProgram();
}

void TForm1::KeepDeadline()
{
    if (Timer1.Enabled() && countdown::RemainingMs(deadline_, Now()) == 0)
        platform::Guarded([this] { Timer1Timer(); });
}

void TForm1::DateTimePicker1Change()
{
    // An edit during the countdown sets a new deadline from the edited time.
    if (Timer1.Enabled() && !settingPicker_)
        SetDeadline();
}

void TForm1::SetDeadline()
{
    deadline_ = countdown::DeadlineFrom(Now(), DateTimePicker1.Time());
    // Restarted, so that the ticks fall on the deadline's whole seconds.
    Timer1.SetEnabled(false);
    Timer1.SetInterval(static_cast<UINT>(countdown::kTickMs));
    Timer1.SetEnabled(true);
    ShowProgress(deadline_.span);
}

void TForm1::StopCountdown()
{
    Timer1.SetEnabled(false);
    Taskbar().Clear(Handle());
}

void TForm1::ShowTime(platform::TimeOfDayMs time)
{
    settingPicker_ = true;
    DateTimePicker1.SetTime(time);
    settingPicker_ = false;
}

void TForm1::ShowProgress(std::int64_t remainingMs)
{
    const auto progress = countdown::ProgressAt(deadline_, remainingMs);
    Taskbar().SetProgress(Handle(), progress.completed, progress.total);
}

platform::TaskbarButton& TForm1::Taskbar()
{
    return services_.taskbar ? *services_.taskbar : *shellTaskbar_;
}

void TForm1::EndChosenProgram()
{
    countdown::EndOutcome outcome{};
    try {
        const auto chosen = ChosenEntry();
        outcome = countdown::EndChosenProgram(chosen ? &*chosen : nullptr, services_.end);
    } catch (...) {
        // Any other failure here is dropped: the window stays open, the countdown off.
        return;
    }
    switch (outcome) {
    case countdown::EndOutcome::Ended:
    case countdown::EndOutcome::Gone:
        (services_.terminate ? services_.terminate : [] { platform::Application.Terminate(); })();
        break;
    case countdown::EndOutcome::Refused:
    case countdown::EndOutcome::Failed:
        ShowUserMessage(kEndFailed);
        break;
    case countdown::EndOutcome::NothingSelected:
        break;
    }
}

void TForm1::BitBtn1Click()
{
    countdown::StoreCountdownTime(services_.rememberedTime, DateTimePicker1.Time(), platform::CurrentTimeSettings());
    // Said now rather than when the time has run out.
    if (const auto chosen = ChosenEntry(); chosen && countdown::EndRefused(*chosen, services_.end)) {
        ShowUserMessage(kEndFailed);
        return;
    }
    // Pressed again during a countdown: the first deadline stands.
    if (!Timer1.Enabled())
        SetDeadline();
}

void TForm1::JvTransparentButton1Click()
{
    NaplnCB();
}

void TForm1::JvTransparentButton2Click()
{
    (services_.openManual ? services_.openManual : ShellOpen)(Handle(), ManualAddress());
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A new taskbar often follows a change of the user's settings.
    static const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    if (message == taskbarCreated && taskbarCreated != 0) {
        platform::RefreshTimeSettings();
        ApplyTimeSettings();
        // Explorer started again: the progress goes on the new taskbar.
        Taskbar().Reconnect();
        if (Timer1.Enabled())
            platform::Guarded([this] { ShowProgress(countdown::RemainingMs(deadline_, Now())); });
        return 0;
    }
    switch (message) {
    case WM_SHOWWINDOW:
        if (wParam && lParam == 0)
            platform::Guarded([this] { FormShow(); });
        break;
    case WM_TIMER:
        if (wParam == Timer1.Id() && Timer1.Enabled())
            platform::Guarded([this] { Timer1Timer(); });
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == DateTimePicker1.Handle() && header->code == DTN_DATETIMECHANGE)
            platform::Guarded([this] { DateTimePicker1Change(); });
        break;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kStartId && HIWORD(wParam) == BN_CLICKED && BitBtn1.OnClick)
            platform::Guarded(BitBtn1.OnClick);
        else if (HIWORD(wParam) == 1 && LOWORD(wParam) == kRefreshCommand)
            platform::Guarded([this] { NaplnCB(); });
        else if (HIWORD(wParam) == 1 && LOWORD(wParam) == kManualCommand)
            platform::Guarded([this] { JvTransparentButton2Click(); });
        return 0;
    case WM_HELP:
        return TRUE; // F1 already opened the manual as a shortcut key
    case WM_SETTINGCHANGE:
        platform::RefreshTimeSettings();
        ApplyTimeSettings();
        ApplyColours();
        break;
    case WM_SYSCOLORCHANGE:
        ApplyColours();
        for (HWND child = ::GetWindow(Handle(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            ::SendMessageW(child, WM_SYSCOLORCHANGE, wParam, lParam);
        return 0;
    case WM_DPICHANGED: {
        // Moved to a monitor of another scale: the suggested place, then our own layout.
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                       suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        platform::Guarded([this, wParam] { ApplyDpi(HIWORD(wParam)); });
        return 0;
    }
    case platform::kGetDpiScaledSize: {
        // The exact size for the new scale, so that the suggested rectangle fits the layout.
        const ui::FormLayout layout = ui::FormLayoutFor(static_cast<int>(LOWORD(wParam)));
        *reinterpret_cast<SIZE*>(lParam) = platform::WindowSizeForClient(
            layout.clientWidth, layout.clientHeight, static_cast<DWORD>(::GetWindowLongPtrW(Handle(), GWL_STYLE)),
            static_cast<DWORD>(::GetWindowLongPtrW(Handle(), GWL_EXSTYLE)), static_cast<int>(LOWORD(wParam)));
        return TRUE;
    }
    case WM_ACTIVATE:
        // Give the focus back to the control that had it, the list at first.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = ::GetFocus();
            if (focus && ::IsChild(Handle(), focus))
                lastFocus_ = focus;
        } else {
            ::SetFocus(lastFocus_ && ::IsWindow(lastFocus_) ? lastFocus_ : CB1.Handle());
        }
        return 0;
    }
    return DefaultHandler(message, wParam, lParam);
}
