#include "ui/Unit1.h"

#include <algorithm>
#include <utility>

#include "core/countdown/end_program.h"
#include "core/countdown/warning_text.h"
#include "core/form_layout.h"
#include "core/programs/list_edits.h"
#include "core/programs/program_list.h"
#include "halvetor_config.h"
#include "system/screen.h"
#include "system/settings.h"
#include "system/window_messages.h"
#include "ui/dropdown_width.h"
#include "ui/kit/application.h"
#include "ui/resource_ids.h"

namespace ui {

namespace {

enum ControlId { kComboId = 101, kPickerId = 102 };
// The notification code of a command that came from a shortcut key.
constexpr WORD kFromAccelerator = 1;
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kDefaultIntervalMs = 1000;
constexpr COLORREF kSkyBlue = RGB(166, 202, 240);

const wchar_t kListFailed[] = L"Chyba: Neviem získať zoznam programov zo systému !";
const wchar_t kEndFailed[] = L"Chyba: Neviem ukončiť zvolený program !";

// The time the picker holds before anything is loaded into it.
constexpr SYSTEMTIME kDesignTime{2010, 11, 4, 25, 12, 15, 57, 125};

// The picture drawn for a scale: the double-size ones sit ten ids on.
int PictureFor(int resourceId, int dpi)
{
    return core::PictureScaleFor(dpi) == 2 ? resourceId + (IDB_STOPWATCH_2X - IDB_STOPWATCH) : resourceId;
}

void Place(ui::kit::TGraphicControl& control, const core::Box& box)
{
    control.Left = box.left, control.Top = box.top;
    control.Width = box.width, control.Height = box.height;
}

void Place(ui::kit::TWinControl& control, const core::Box& box)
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

// The box and the list stay in step: what the box can't take is dropped.
void FillAnew(ui::kit::TComboBox& box, core::ProgramList& entries)
{
    box.Clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (box.AddItem(entries[i].text) < 0) {
            entries.resize(i);
            return;
        }
    }
}

// False, with the box half done, where the box takes no more.
bool ApplyEdits(ui::kit::TComboBox& box, const std::vector<core::ListEdit>& edits, const core::ProgramList& fresh)
{
    for (const core::ListEdit& edit : edits) {
        const int index = static_cast<int>(edit.index);
        switch (edit.kind) {
        case core::EditKind::Replace:
            box.DeleteItem(index);
            if (box.InsertItem(index, fresh[edit.index].text) < 0)
                return false;
            break;
        case core::EditKind::Insert:
            if (box.InsertItem(index, fresh[edit.index].text) < 0)
                return false;
            break;
        case core::EditKind::Remove:
            box.DeleteItem(index);
            break;
        }
    }
    return true;
}

// What the close of the chosen program reaches the system by.
core::CloseRoles CloseRolesOf(const sys::System& system)
{
    sys::Settings* settings = &system.settings;
    return {system.processes, system.windows, system.consoles, ::GetCurrentProcessId(),
            [settings] { return settings->HungAppTimeoutMs(); }};
}

} // namespace

UINT TForm1::TaskbarCreatedMessage()
{
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

UINT TForm1::TaskbarButtonCreatedMessage()
{
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

std::wstring TForm1::CaptionText()
{
    return L" Halvetor  " HALVETOR_SHORT_VERSION_W L"   .: " HALVETOR_MAKER_WEB_W L" :.";
}

std::wstring TForm1::ManualAddress()
{
    return L"https://" HALVETOR_MAKER_WEB_W L"/halvetor";
}

std::wstring TForm1::ManualAddressText()
{
    return L"Manuál sa nepodarilo otvoriť. Nájdete ho na adrese:\n" + ManualAddress();
}

TForm1::TForm1(HINSTANCE instance, const sys::System& system, std::wstring title)
    : ui::kit::TForm(system.screen, system.dialogs, std::move(title)),
      system_(system),
      countdown_(CloseRolesOf(system)),
      instance_(instance)
{
    // Sized for the system's scale; the monitor the window lands on may have another.
    const int systemDpi = system_.screen.SystemDpi();
    const core::FormLayout scaled = core::FormLayoutFor(systemDpi);
    CreateOptions options;
    options.caption = CaptionText();
    options.clientWidth = scaled.clientWidth;
    options.clientHeight = scaled.clientHeight;
    options.dpi = systemDpi;
    options.color = kSkyBlue;
    options.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    options.exStyle = WS_EX_CONTROLPARENT;
    options.icon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_MAIN));
    CreateForm(instance, options);
    status_.emplace(system_, Handle(), IDI_MAIN);
    CreateControls();
    ApplyColours();
    ApplyDpi(system_.screen.WindowDpi(Handle()));
    // Centred as laid out for its monitor's scale, not for the system's.
    CentreOnPrimaryWorkArea();

    // An elevated window hears Explorer's news only when it lets it through.
    system_.windowNotices.AllowMessageFromShell(Handle(), TaskbarCreatedMessage());
    system_.windowNotices.AllowMessageFromShell(Handle(), TaskbarButtonCreatedMessage());
    system_.windowNotices.AllowMessageFromShell(Handle(), sys::kNotificationIconMessage);
    // The countdown stands still while the machine sleeps, of whatever kind.
    sleepWatch_ = system_.windowNotices.WatchSuspendResume(Handle());
    // A listed program that exits is let go at once, in whatever loop runs then.
    system_.processes.TellExitsTo(reinterpret_cast<std::uintptr_t>(Handle()), sys::kProcessExitedMessage);

    ACCEL keys[] = {{FVIRTKEY, VK_F5, kRefreshCommand}, {FVIRTKEY, VK_F1, kManualCommand}};
    accelerators_.reset(::CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys))));
}

TForm1::~TForm1()
{
    system_.processes.TellExitsTo(0, 0);
}

void TForm1::CreateControls()
{
    // Places, sizes and fonts come with the window's scale (ApplyDpi).
    Label1.Caption = L"Názov programu:";
    AddGraphicControl(&Label1);

    Label2.Caption = L"Odpočítavanie:";
    AddGraphicControl(&Label2);

    Timer1.Attach(Handle(), kTimerId);

    // Creation order is the tab order: list, picker, start button.
    CB1.Create(Handle(), kComboId);
    CB1.AutoDropDown = true;

    DateTimePicker1.Create(Handle(), kPickerId, kDesignTime);
    ApplyTimeSettings();
    // Running from the start, like any timer, on the picker's time; showing
    // the window switches it off.
    countdown_.Start(DateTimePicker1.Time(), std::nullopt, Now());
    Timer1.Start(kDefaultIntervalMs);

    BitBtn1.Create(Handle(), kStartCommand, L"Vypni");

    AddPictureButton(JvTransparentButton1, kRefreshCommand);
    AddPictureButton(JvTransparentButton2, kManualCommand);
}

void TForm1::NameForScreenReaders(HWND control)
{
    // After the labels beside them; only once a screen reader asks, so that
    // nothing is made for it before the first paint.
    if (control == CB1.Handle())
        system_.accessibleNames.SetAccessibleName(control, NameFromCaption(Label1.Caption));
    else if (control == DateTimePicker1.Handle())
        system_.accessibleNames.SetAccessibleName(control, NameFromCaption(Label2.Caption));
}

void TForm1::AddPictureButton(ui::kit::TJvTransparentButton& button, Command command)
{
    button.CommandId = command;
    AddGraphicControl(&button);
}

void TForm1::ApplyDpi(int dpi)
{
    dpi_ = dpi;
    const core::FormLayout layout = core::FormLayoutFor(dpi);

    // Fonts made for this scale; the old ones go once no control uses them.
    sys::UniqueFont formFont = system_.screen.MakeFont(
        ui::kit::DescribeFont({L"Tahoma", layout.formFontHeight, false}));
    sys::UniqueFont controlFont = system_.screen.MakeFont(
        ui::kit::DescribeFont({L"Tahoma", layout.controlFontHeight, true}));
    ::SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(formFont.get()), FALSE);
    Label1.Font = Label2.Font = controlFont.get();
    for (ui::kit::TWinControl* control : std::initializer_list<ui::kit::TWinControl*>{&CB1, &DateTimePicker1, &BitBtn1})
        control->SetFont(controlFont.get());
    formFont_ = std::move(formFont);
    controlFont_ = std::move(controlFont);

    Place(Label1, layout.label1);
    Place(Label2, layout.label2);
    // A drop-down list's window height is that of the open list.
    CB1.SetBounds(layout.list.left, layout.list.top, layout.list.width, layout.listDropHeight);
    // Visual styles size the open list by its entries instead.
    CB1.SetVisibleItems(layout.listVisibleItems);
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
        FitDropDownWidth(CB1, programs_, dpi_, system_.screen, widths_);

    ApplyIcons(dpi);

    SetClientSize(layout.clientWidth, layout.clientHeight, dpi);
    ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TForm1::ApplyIcons(int dpi)
{
    // At the system's scale the class's icons serve; setting a window's icon
    // costs Wine a conversion for the desktop each time.
    sys::Screen& screen = system_.screen;
    const bool ownIcons = dpi != screen.SystemDpi();
    if (!ownIcons && !bigIcon_ && !smallIcon_)
        return;
    // The icon's own images for this scale, not ones stretched by the system.
    sys::UniqueIcon bigIcon, smallIcon;
    if (ownIcons) {
        bigIcon = screen.IconOfSize(instance_, IDI_MAIN, screen.MetricForDpi(SM_CXICON, dpi));
        smallIcon = screen.IconOfSize(instance_, IDI_MAIN, screen.MetricForDpi(SM_CXSMICON, dpi));
    }
    ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon.get()));
    ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon.get()));
    bigIcon_ = std::move(bigIcon);
    smallIcon_ = std::move(smallIcon);
}

void TForm1::ApplyColours()
{
    // High contrast: the user's own colours instead of the sky blue.
    SetColor(system_.settings.HighContrast() ? ::GetSysColor(COLOR_WINDOW) : kSkyBlue);
}

void TForm1::ShowUserMessage(const std::wstring& text)
{
    // A message owned by a minimised window stays hidden, and one owned by a
    // window still out of sight while first shown.
    if (::IsIconic(Handle()))
        ComeForward();
    Uncover();
    system_.dialogs.ShowMessage(Handle(), text, Title());
}

void TForm1::ComeForward()
{
    ui::kit::TForm::ComeForward();
    if (!system_.foreground.BringToFront(Handle()))
        system_.taskbar.FlashUntilActive(Handle());
}

void TForm1::ApplyTimeSettings()
{
    DateTimePicker1.SetFormat(core::PickerFormatString(system_.settings.TimeSettings()));
}

void TForm1::FormShow()
{
    status_->FirstShown();
    countdown_.Stop();
    Apply({});
    NaplnCB();
    sys::Settings& settings = system_.settings;
    DateTimePicker1.SetTime(sys::LoadCountdownTime(settings.RememberedTimeKey(), settings.TimeSettings()));
}

void TForm1::NaplnCB()
{
    core::Listing listing = core::ReadProgramList(system_.windows, system_.processes);
    core::ProgramList fresh = std::move(listing.entries);
    const bool listed = listing.complete;
    // Only the entries that changed go into the box, and the width is
    // measured only then.
    const core::ListUpdate update = core::UpdateFor(programs_, fresh);
    const bool changed = !update.Unchanged();
    if (changed) {
        ui::kit::ComboUpdate batch(CB1);
        if (update.refill || !ApplyEdits(CB1, update.edits, fresh))
            FillAnew(CB1, fresh);
    }
    programs_ = std::move(fresh);
    if (!listed)
        ShowUserMessage(kListFailed);
    CB1.SetItemIndex(countdown_.Rebuilt(programs_));
    if (changed)
        FitDropDownWidth(CB1, programs_, dpi_, system_.screen, widths_);
}

std::optional<core::ProgramEntry> TForm1::ChosenEntry() const
{
    const int index = CB1.ItemIndex();
    if (index < 0 || static_cast<size_t>(index) >= programs_.size())
        return std::nullopt;
    return programs_[static_cast<size_t>(index)];
}

void TForm1::CB1Change()
{
    if (const auto chosen = ChosenEntry())
        countdown_.Choose(*chosen);
}

void TForm1::DateTimePicker1Change()
{
    Forward([&] { return countdown_.Edit(DateTimePicker1.Time(), Now()); });
}

void TForm1::Timer1Timer()
{
    Forward([&] { return countdown_.Look(Now()); });
}

void TForm1::OnAfterMessage()
{
    // A late timer message and a real one run the same code.
    if (countdown_.Due(Now()))
        Timer1Timer();
}

void TForm1::Forward(const std::function<std::optional<core::Answer>()>& event)
{
    std::optional<core::Answer> answer;
    try {
        answer = event();
    } catch (...) {
        Apply({});
        throw;
    }
    if (answer)
        Apply(*answer);
}

void TForm1::Apply(const core::Answer& answer)
{
    if (answer.phase != core::Phase::Idle)
        DateTimePicker1.SetTime(answer.shown);
    // From zero until the program has gone, nothing new is started. The
    // focus leaves what is disabled: Windows would leave it nowhere, and the
    // keyboard dead.
    const bool closing = answer.phase == core::Phase::Closing;
    const HWND focus = ::GetFocus();
    if (closing && (focus == BitBtn1.Handle() || focus == DateTimePicker1.Handle()))
        ::SetFocus(CB1.Handle());
    BitBtn1.SetEnabled(!closing);
    DateTimePicker1.SetEnabled(!closing);
    if (answer.lookInMs > 0)
        Timer1.Start(std::clamp<UINT>(answer.lookInMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
    else
        Timer1.Stop();
    status_->Show(answer);
    if (answer.ClosesHalvetor()) {
        system_.processControl.Terminate();
    } else if (answer.EndFailed()) {
        // Minimised, as it mostly is by now, its message would stay hidden.
        ComeForward();
        ShowUserMessage(kEndFailed);
    }
}

void TForm1::BitBtn1Click()
{
    // The program is being closed: nothing is started until that is over.
    if (countdown_.ClosingUnderWay())
        return;
    sys::Settings& settings = system_.settings;
    sys::StoreCountdownTime(settings.RememberedTimeKey(), DateTimePicker1.Time(), settings.TimeSettings());
    const auto chosen = ChosenEntry();
    // Said now rather than when the time has run out.
    if (chosen && core::AskEndRefused(system_.processes, chosen->process)) {
        ShowUserMessage(kEndFailed);
        return;
    }
    Forward([&] { return countdown_.Start(DateTimePicker1.Time(), chosen, Now()); });
}

void TForm1::JvTransparentButton1Click()
{
    NaplnCB();
}

void TForm1::JvTransparentButton2Click()
{
    if (!system_.shell.RunsElevated()) {
        system_.shell.OpenAddress(Handle(), ManualAddress());
        return;
    }
    // An elevated browser would hand the web an administrator's rights.
    if (!OpenAsUser(ManualAddress()))
        ShowUserMessage(ManualAddressText());
}

bool TForm1::OpenAsUser(const std::wstring& address)
{
    const auto shell = system_.shell.ReachDesktopShell();
    if (!shell)
        return false;
    shell->AllowForeground();
    return shell->Open(address);
}

void TForm1::RunCommand(WORD id, WORD code)
{
    const bool invoked = code == BN_CLICKED || code == kFromAccelerator;
    switch (id) {
    case kStartCommand:
        if (invoked)
            BitBtn1Click();
        break;
    case kRefreshCommand:
        if (invoked)
            JvTransparentButton1Click();
        break;
    case kManualCommand:
        if (invoked)
            JvTransparentButton2Click();
        break;
    case kComboId:
        if (code == CBN_SELCHANGE)
            CB1Change();
        break;
    }
}

// ---- the window's messages, one handler each

void TForm1::OnWindowPosChanged(const WINDOWPOS& position)
{
    // The first show, whatever its command: Windows sends no WM_SHOWWINDOW
    // for a show that maximises, nor for a first one that minimises.
    if ((position.flags & SWP_SHOWWINDOW) && !status_->WindowShown())
        FormShow();
}

void TForm1::OnTimer(UINT_PTR id)
{
    if (id == Timer1.Id())
        Timer1Timer();
}

void TForm1::OnProcessExited(core::ProcessId id)
{
    system_.processes.LetGoOfExited();
    // The chosen program may be what has gone.
    Forward([&] { return countdown_.Exited(id, Now()); });
}

void TForm1::OnNotify(const NMHDR& header)
{
    if (header.hwndFrom == DateTimePicker1.Handle() && header.code == DTN_DATETIMECHANGE)
        DateTimePicker1Change();
}

void TForm1::OnSettingChange()
{
    ApplyTimeSettings();
    ApplyColours();
}

void TForm1::OnSysColorChange(WPARAM wParam, LPARAM lParam)
{
    ApplyColours();
    for (HWND child = ::GetWindow(Handle(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::SendMessageW(child, WM_SYSCOLORCHANGE, wParam, lParam);
}

void TForm1::OnDpiChanged(int dpi, const RECT& suggested)
{
    // Moved to a monitor of another scale: the suggested place, then our own
    // layout. Minimised, the layout is for the window as it comes back.
    if (!::IsIconic(Handle()))
        ::SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                       suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyDpi(dpi);
}

SIZE TForm1::OnGetDpiScaledSize(int dpi) const
{
    // The exact size for the new scale, so that the suggested rectangle fits the layout.
    const core::FormLayout layout = core::FormLayoutFor(dpi);
    return FrameSizeForClient(layout.clientWidth, layout.clientHeight, dpi);
}

void TForm1::OnSize(WPARAM kind)
{
    // Some systems send a minimised window nothing about a new scale.
    if (kind == SIZE_RESTORED && restoring_ && system_.screen.WindowDpi(Handle()) != dpi_)
        ApplyDpi(system_.screen.WindowDpi(Handle()));
    restoring_ = kind == SIZE_MINIMIZED;
}

void TForm1::OnPowerBroadcast(WPARAM event)
{
    // The countdown and the close stand still from the suspend to the
    // resume. On waking the picker shows the time left at once.
    if (event == PBT_APMSUSPEND)
        Forward([&] { return countdown_.Suspend(Now()); });
    else if (event == PBT_APMRESUMEAUTOMATIC || event == PBT_APMRESUMESUSPEND)
        Forward([&] { return countdown_.Resume(Now()); });
}

void TForm1::OnActivate(bool active)
{
    // Give the focus back to the control that had it, the list at first or
    // when that one is disabled now.
    if (!active) {
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(Handle(), focus))
            lastFocus_ = focus;
    } else {
        const bool usable = lastFocus_ && ::IsWindow(lastFocus_) && ::IsWindowEnabled(lastFocus_);
        ::SetFocus(usable ? lastFocus_ : CB1.Handle());
    }
}

void TForm1::OnTaskbarCreated()
{
    // A new taskbar often follows a change of the user's settings.
    ApplyTimeSettings();
    // Explorer started again: the progress and the icon go on the new
    // taskbar, the icon's tip as of now.
    status_->TaskbarCreated();
    Timer1Timer();
}

void TForm1::OnTaskbarButtonCreated()
{
    // A new button knows nothing of the progress.
    Timer1Timer();
}

void TForm1::OnNotificationIcon(LPARAM event)
{
    if (!sys::ChoosesIcon(event))
        return;
    // The time is to be changed at once: in the picker, in front.
    lastFocus_ = DateTimePicker1.Handle();
    ComeForward();
    ::SetFocus(DateTimePicker1.Handle());
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TaskbarCreatedMessage() && message != 0) {
        OnTaskbarCreated();
        return 0;
    }
    if (message == TaskbarButtonCreatedMessage() && message != 0) {
        OnTaskbarButtonCreated();
        return 0;
    }
    switch (message) {
    case WM_WINDOWPOSCHANGED: {
        // WM_SIZE and WM_MOVE first, whatever the show work meets.
        const LRESULT result = DefaultHandler(message, wParam, lParam);
        OnWindowPosChanged(*reinterpret_cast<const WINDOWPOS*>(lParam));
        return result;
    }
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_NOTIFY:
        OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        break;
    case WM_COMMAND:
        RunCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_HELP:
        return TRUE; // F1 already opened the manual as a shortcut key
    case sys::kFirstAccessibleRequest:
        NameForScreenReaders(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_SETTINGCHANGE:
        OnSettingChange();
        break;
    case WM_SYSCOLORCHANGE:
        OnSysColorChange(wParam, lParam);
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case sys::kGetDpiScaledSize:
        *reinterpret_cast<SIZE*>(lParam) = OnGetDpiScaledSize(LOWORD(wParam));
        return TRUE;
    case WM_SIZE:
        OnSize(wParam);
        break;
    case WM_POWERBROADCAST:
        OnPowerBroadcast(wParam);
        return TRUE;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case sys::kNotificationIconMessage:
        OnNotificationIcon(lParam);
        return 0;
    case sys::kProcessExitedMessage:
        OnProcessExited(static_cast<core::ProcessId>(wParam));
        return 0;
    case WM_DESTROY:
        // Neither the icon nor the sleep notices outlive the window, nor the
        // exit notices. Closed during the grace, Halvetor ends nothing more:
        // the program has been asked, and decides.
        status_->RemoveIcon();
        sleepWatch_.reset();
        system_.processes.TellExitsTo(0, 0);
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

} // namespace ui
