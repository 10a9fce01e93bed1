#include "ui/kit/form.h"

#include <windowsx.h>

#include <cassert>
#include <exception>
#include <utility>

#include "core/error.h"
#include "system/screen.h"
#include "system/system_error.h"
#include "ui/kit/application.h"

namespace ui::kit {

namespace {

const wchar_t kFormClass[] = L"HalvetorForm";

bool LiveIcon(HICON icon)
{
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info))
        return false;
    // GetIconInfo hands out copies of the icon's bitmaps.
    sys::UniqueBitmap mask(info.hbmMask), colour(info.hbmColor);
    return true;
}

bool UsesOnlyLiveObjects(HWND window);

BOOL CALLBACK ChildUsesOnlyLiveObjects(HWND child, LPARAM allLive)
{
    if (!UsesOnlyLiveObjects(child)) {
        *reinterpret_cast<bool*>(allLive) = false;
        return FALSE;
    }
    return TRUE;
}

// Whether every font and icon that the window and its children were given
// still exists: what they use must outlive them. Only the destructor's
// assert calls it, so a release build leaves it unused.
[[maybe_unused]] bool UsesOnlyLiveObjects(HWND window)
{
    const auto font = reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0));
    if (font && ::GetObjectType(font) != OBJ_FONT)
        return false;
    for (const WPARAM kind : {ICON_BIG, ICON_SMALL}) {
        const auto icon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, kind, 0));
        if (icon && !LiveIcon(icon))
            return false;
    }
    bool allLive = true;
    ::EnumChildWindows(window, ChildUsesOnlyLiveObjects, reinterpret_cast<LPARAM>(&allLive));
    return allLive;
}

} // namespace

TForm::~TForm()
{
    if (handle_) {
        // A subclass's members and later bases are gone by now; what the
        // window uses lives in bases listed before this one.
        assert(UsesOnlyLiveObjects(handle_));
        ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        ::DestroyWindow(handle_);
    }
}

void TForm::CreateForm(HINSTANCE instance, const CreateOptions& options)
{
    background_.reset(::CreateSolidBrush(options.color));

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (!::GetClassInfoExW(instance, kFormClass, &wc)) {
        wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = options.icon;
        wc.lpszClassName = kFormClass;
        ::RegisterClassExW(&wc);
    }

    const SIZE frame = screen_.WindowSizeForClient(options.clientWidth, options.clientHeight, options.style,
                                                   options.exStyle, options.dpi);
    // Placed once laid out for its monitor's scale, before it is shown. A
    // failure may set no error code of its own.
    ::SetLastError(ERROR_SUCCESS);
    if (!::CreateWindowExW(options.exStyle, kFormClass, options.caption.c_str(), options.style, 0, 0, frame.cx,
                           frame.cy, nullptr, nullptr, instance, this))
        throw sys::SystemError(::GetLastError()); // the desktop heap exhausted, say
}

void TForm::SetClientSize(int width, int height, int dpi)
{
    if (::IsIconic(handle_)) {
        // The minimised window's own rectangle says nothing of its frame.
        const SIZE frame = FrameSizeForClient(width, height, dpi);
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        if (::GetWindowPlacement(handle_, &placement)) {
            placement.rcNormalPosition.right = placement.rcNormalPosition.left + frame.cx;
            placement.rcNormalPosition.bottom = placement.rcNormalPosition.top + frame.cy;
            // Minimised as it was: the focus stays with the program the user is in.
            placement.showCmd = SW_SHOWMINNOACTIVE;
            ::SetWindowPlacement(handle_, &placement);
        }
        return;
    }
    // The frame as the window has it now, already drawn for its scale.
    RECT frame{}, client{};
    ::GetWindowRect(handle_, &frame);
    ::GetClientRect(handle_, &client);
    if (client.right == width && client.bottom == height)
        return; // made at this size: a move costs a round of messages
    const int cx = width + (frame.right - frame.left) - client.right;
    const int cy = height + (frame.bottom - frame.top) - client.bottom;
    ::SetWindowPos(handle_, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE TForm::FrameSizeForClient(int width, int height, int dpi) const
{
    return screen_.WindowSizeForClient(width, height, static_cast<DWORD>(::GetWindowLongPtrW(handle_, GWL_STYLE)),
                                       static_cast<DWORD>(::GetWindowLongPtrW(handle_, GWL_EXSTYLE)), dpi);
}

void TForm::CentreOnPrimaryWorkArea()
{
    RECT window{};
    ::GetWindowRect(handle_, &window);
    // As the user sees it: Windows keeps invisible borders around a shown
    // window's frame, and knows that frame only once the window has been
    // shown. On one monitor: centred on all of them it could straddle the seam.
    const core::ScreenRect seen = shownOnce_ ? screen_.VisibleFrame(handle_)
                                             : core::ScreenRect{window.left, window.top, window.right, window.bottom};
    const core::ScreenPoint at = core::CentredIn(screen_.PrimaryWorkArea(), seen.right - seen.left,
                                                 seen.bottom - seen.top);
    const int left = at.x - (seen.left - window.left), top = at.y - (seen.top - window.top);
    if (left != window.left || top != window.top) // a move costs a round of messages
        ::SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::AddGraphicControl(TGraphicControl* control)
{
    control->Parent = handle_;
    graphics_.push_back(control);
}

void TForm::SetColor(COLORREF color)
{
    sys::UniqueBrush brush(::CreateSolidBrush(color));
    if (!brush)
        return;
    background_ = std::move(brush);
    if (handle_)
        ::RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TForm::Show(int showCommand)
{
    // Windows knows the invisible borders around a window's frame only once
    // it shows: shown out of the user's sight, centred by the frame the user
    // will see, painted, and only then seen, where it stays.
    cloaked_ = true;
    screen_.Cloak(handle_, true);
    ::ShowWindow(handle_, showCommand);
    // Minimised or maximised, it has no place of its own.
    if (::IsWindowVisible(handle_) && !::IsIconic(handle_) && !::IsZoomed(handle_))
        CentreOnPrimaryWorkArea();
    ::UpdateWindow(handle_);
    Uncover();
}

void TForm::Uncover()
{
    if (std::exchange(cloaked_, false))
        screen_.Cloak(handle_, false);
}

void TForm::ComeForward()
{
    Uncover();
    // A message owned by a minimised window stays hidden.
    if (::IsIconic(handle_))
        ::ShowWindow(handle_, SW_RESTORE);
}

void TForm::PaintContent(HDC dc, const RECT& area)
{
    ::FillRect(dc, &area, background_.get());
    for (TGraphicControl* control : graphics_) {
        RECT r = control->BoundsRect(), overlap;
        if (::IntersectRect(&overlap, &r, &area))
            control->Paint(dc);
    }
}

TGraphicControl* TForm::ControlAt(POINT point) const
{
    for (TGraphicControl* control : graphics_) {
        RECT r = control->BoundsRect();
        if (control->TakesMouse() && ::PtInRect(&r, point))
            return control;
    }
    return nullptr;
}

LRESULT TForm::RouteMouse(UINT message, LPARAM lParam)
{
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    TGraphicControl* under = message == WM_MOUSELEAVE ? nullptr : ControlAt(point);
    switch (message) {
    case WM_LBUTTONDOWN:
        if (under) {
            captured_ = under;
            ::SetCapture(handle_);
            under->MouseDown();
        }
        break;
    case WM_LBUTTONUP:
        if (TGraphicControl* control = std::exchange(captured_, nullptr)) {
            ::ReleaseCapture();
            // A click on a picture is sent as a button click is, so one handler serves both.
            if (control->MouseUp(control == under) && control->CommandId)
                ::SendMessageW(handle_, WM_COMMAND, MAKEWPARAM(control->CommandId, BN_CLICKED), 0);
        }
        break;
    default: // WM_MOUSEMOVE, WM_MOUSELEAVE
        if (captured_) {
            captured_->MouseHover(captured_ == under);
        } else if (hot_ != under) {
            if (hot_)
                hot_->MouseHover(false);
            hot_ = under;
            if (hot_) {
                hot_->MouseHover(true);
                TRACKMOUSEEVENT track{};
                track.cbSize = sizeof(track);
                track.dwFlags = TME_LEAVE;
                track.hwndTrack = handle_;
                ::TrackMouseEvent(&track);
            }
        }
        break;
    }
    return 0;
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefaultHandler(message, wParam, lParam);
}

LRESULT TForm::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills the background
    case WM_WINDOWPOSCHANGED:
        if (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW)
            shownOnce_ = true;
        break;
    case WM_PAINT: {
        sys::PaintDC dc(handle_);
        PaintContent(dc.get(), dc.area());
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT client;
        ::GetClientRect(handle_, &client);
        PaintContent(reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(background_.get());
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
        return RouteMouse(message, lParam);
    case WM_CAPTURECHANGED:
        if (captured_ && reinterpret_cast<HWND>(lParam) != handle_)
            std::exchange(captured_, nullptr)->MouseUp(false);
        return 0;
    case WM_DESTROY:
        if (Application.MainWindow == handle_)
            ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TForm* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->handle_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<TForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (!self)
        return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->handle_ = nullptr;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    // No exception crosses into Windows: the window goes on.
    try {
        return self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        self->ReportHandlerFailure();
        return 0;
    }
}

void TForm::AfterMessage() noexcept
{
    // The loop may take a message or two after the window is destroyed.
    if (!handle_)
        return;
    try {
        OnAfterMessage();
    } catch (...) {
        ReportHandlerFailure();
    }
}

void TForm::ReportHandlerFailure() noexcept
{
    // An owned report stays hidden while its owner is minimised, and behind
    // whatever the user is in.
    try {
        ComeForward();
    } catch (...) {
        // the report below is shown regardless
    }
    ReportFailure(dialogs_, handle_, title_);
}

void ReportFailure(sys::Dialogs& dialogs, HWND owner, const std::wstring& title) noexcept
{
    try {
        std::wstring message;
        try {
            throw;
        } catch (const core::Error& error) {
            message = error.message();
        } catch (const std::exception& error) {
            const char* what = error.what();
            message.assign(what, what + std::char_traits<char>::length(what));
        } catch (...) {
            message = L"Unexpected failure";
        }
        dialogs.ShowError(owner, core::ErrorReportText(message), title);
    } catch (...) {
        // Out of memory while reporting: nothing sensible is left to show.
    }
}

} // namespace ui::kit
