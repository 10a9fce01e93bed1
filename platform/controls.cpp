/*
 * Wraps Win32 controls in small classes and gives controls without a window a form that paints
 * them and passes them the mouse. Messages enter at WindowProc, which finds the form in the
 * window's user data and calls HandleMessage, which leads to DefaultHandler for painting, colours
 * and mouse routing. Graphic controls answer with state changes and invalidate their rectangle on
 * the form, which brings the next paint. The windowed controls work through handle_, so Create has
 * to run before their other calls. Image lists and brushes are owned here; fonts passed in stay
 * the caller's and must outlive their use.
 */
#include "platform/controls.h"

#include <windowsx.h>

#include "platform/application.h"
#include "platform/display.h"

namespace platform {

namespace {

const wchar_t kFormClass[] = L"HalvetorForm";

// Splits milliseconds since midnight over the clock fields and keeps the date fields. 45,296,789
// becomes 12:34:56.789. The time must stay below 86,400,000, which would give hour 24.
constexpr SYSTEMTIME ToSystemTime(const SYSTEMTIME& date, TimeOfDayMs time)
{
    SYSTEMTIME st = date;
    st.wHour = static_cast<WORD>(time / 3'600'000);
    st.wMinute = static_cast<WORD>(time / 60'000 % 60);
    st.wSecond = static_cast<WORD>(time / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(time % 1000);
    return st;
}

// Glyph strips: frames side by side, the bottom-left pixel's colour transparent.
UniqueImageList LoadGlyphStrip(HINSTANCE instance, int resourceId, int numGlyphs, int& frameSize)
{
    UniqueBitmap strip(static_cast<HBITMAP>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    // frameSize is untouched on this path, so the caller keeps the size it had.
    if (!strip)
        return {};
    BITMAP info{};
    ::GetObjectW(strip.get(), sizeof(info), &info);
    // A strip 32 pixels wide with two glyphs gives frames of 16. A count of zero is taken as one
    // to avoid dividing by it.
    frameSize = info.bmWidth / (numGlyphs > 0 ? numGlyphs : 1);

    // Read in a block of its own so that the bitmap is out of the DC before the image list takes
    // it: a bitmap still selected elsewhere cannot be used there.
    COLORREF transparent = 0;
    {
        MemoryDC dc(nullptr);
        SelectGuard select(dc.get(), strip.get());
        transparent = ::GetPixel(dc.get(), 0, info.bmHeight - 1);
    }
    // The list cuts the strip by its own image width, so one call adds all the frames. It copies
    // the pixels, so the strip can go on return.
    UniqueImageList list(::ImageList_Create(frameSize, info.bmHeight, ILC_COLOR24 | ILC_MASK, numGlyphs, 0));
    if (list)
        ::ImageList_AddMasked(list.get(), strip.get(), transparent);
    return list;
}

} // namespace

UniqueFont CreateControlFont(const FontDescription& font)
{
    LOGFONTW lf{};
    // A negative height asks for the height of the characters, a positive one for that of the
    // whole cell with its leading.
    lf.lfHeight = font.height;
    lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    // Cuts a long face name to 31 characters and always writes the terminator.
    lstrcpynW(lf.lfFaceName, font.face.c_str(), LF_FACESIZE);
    return UniqueFont(::CreateFontIndirectW(&lf));
}

// ---- graphic controls ----

void TLabel::Paint(HDC dc)
{
    SelectGuard font(dc, Font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    // The rectangle places the text without cutting it, as DT_NOCLIP lets a long caption run on.
    // DT_NOPREFIX shows an ampersand as it is.
    RECT r = BoundsRect();
    ::DrawTextW(dc, Caption.c_str(), static_cast<int>(Caption.size()), &r,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
}

void TJvTransparentButton::LoadGlyph(HINSTANCE instance, int resourceId, int numGlyphs)
{
    // The frame width comes back through glyphSize_. If loading fails the list is empty, and Paint
    // draws the frame alone.
    glyphs_ = LoadGlyphStrip(instance, resourceId, numGlyphs, glyphSize_);
}

void TJvTransparentButton::Paint(HDC dc)
{
    RECT r = BoundsRect();
    // Sunken only while pressed with the mouse inside. Dragging out with the button held shows the
    // raised frame, a sign that letting go there does not click.
    if (pressed_ && hot_)
        ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    else if (hot_ || pressed_)
        ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    if (!glyphs_)
        return;
    const int shift = pressed_ && hot_ ? 1 : 0;
    // A 16-pixel glyph in a button 24 wide starts 4 pixels in, or 5 when pushed down. The one size
    // serves both directions, so frames are taken to be square.
    const int x = r.left + (Width - glyphSize_) / 2 + shift;
    const int y = r.top + (Height - glyphSize_) / 2 + shift;
    ::ImageList_Draw(glyphs_.get(), 0, dc, x, y, ILD_TRANSPARENT);
}

void TJvTransparentButton::Invalidate()
{
    // Does nothing until the button has an owner with a window, so state may change before the
    // form exists.
    if (Owner && Owner->Handle()) {
        RECT r = BoundsRect();
        ::InvalidateRect(Owner->Handle(), &r, TRUE);
    }
}

void TJvTransparentButton::MouseDown()
{
    pressed_ = true;
    hot_ = true;
    Invalidate();
}

void TJvTransparentButton::MouseUp(bool inside)
{
    // Worked out before pressed_ is cleared. A release counts only if the press began on this
    // button and ended inside it.
    const bool click = pressed_ && inside;
    pressed_ = false;
    hot_ = inside;
    Invalidate();
    // Comes last: the handler may run a message loop of its own, and the button is by then no
    // longer pressed.
    if (click && OnClick)
        Guarded(OnClick);
}

void TJvTransparentButton::MouseHover(bool inside)
{
    // Mouse moves arrive in a stream, so only a real change costs a repaint.
    if (hot_ != inside) {
        hot_ = inside;
        Invalidate();
    }
}

// ---- windowed controls ----

RECT TWinControl::BoundsRect() const
{
    // GetWindowRect answers in screen coordinates. Mapping both corners gives the parent's client
    // coordinates, the same ones SetBounds takes.
    RECT r{};
    ::GetWindowRect(handle_, &r);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(handle_), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    ::SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::SetFont(HFONT font)
{
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void TComboBox::Create(HWND parent, int id, int left, int top, int width, int height, HFONT font)
{
    // The height given to a drop-down list is that of the open list.
    handle_ = ::CreateWindowExW(0, WC_COMBOBOXW, L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                left, top, width, height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Plain window-procedure subclassing: under Wine the comctl32 kind costs
    // server round trips on every message the box gets.
    ::SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The user data is set before this swap because SubclassProc looks the object up there. The
    // procedure returned here still does the box's real work.
    original_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TComboBox::SubclassProc)));
}

TComboBox::~TComboBox()
{
    // Only the link is cut; the window itself is left for its parent to destroy.
    Unsubclass();
}

// Whichever goes first, the window or this object, ends the subclass.
void TComboBox::Unsubclass()
{
    // Null before Create and after an earlier call, so the destructor does nothing once
    // WM_NCDESTROY has been here.
    if (!handle_)
        return;
    // Put back only if ours is still the outermost procedure; otherwise a subclass added later
    // would be cut off. SubclassProc, if still called after that, finds no object and uses
    // DefWindowProcW.
    if (::GetWindowLongPtrW(handle_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&TComboBox::SubclassProc))
        ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    handle_ = nullptr;
}

LRESULT CALLBACK TComboBox::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TComboBox*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return ::DefWindowProcW(window, message, wParam, lParam);
    // Copied first so that the final call needs nothing from the object, which has let go of the
    // window by then on WM_NCDESTROY.
    const WNDPROC original = self->original_;
    // WM_NCDESTROY is the last message a window gets. For typing, the list opens before the box
    // sees the character; Enter, Escape and Tab arrive as WM_CHAR too and must not open it.
    if (message == WM_NCDESTROY)
        self->Unsubclass();
    else if (message == WM_CHAR && self->AutoDropDown && !::SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0)
             && wParam != VK_RETURN && wParam != VK_ESCAPE && wParam != VK_TAB)
        ::SendMessageW(window, CB_SHOWDROPDOWN, TRUE, 0);
    return ::CallWindowProcW(original, window, message, wParam, lParam);
}

void TComboBox::Clear()
{
    ::SendMessageW(handle_, CB_RESETCONTENT, 0, 0);
}

int TComboBox::AddItem(const std::wstring& text)
{
    // The box is created without sorting, so entries keep the order they were added in and the
    // index returned is the last one. A negative result means failure.
    return static_cast<int>(::SendMessageW(handle_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// Redrawing is a flag, not a count: with nested pairs the inner EndUpdate already switches it back
// on.
void TComboBox::BeginUpdate()
{
    ::SendMessageW(handle_, WM_SETREDRAW, FALSE, 0);
}

void TComboBox::EndUpdate()
{
    ::SendMessageW(handle_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(handle_, nullptr, TRUE);
}

int TComboBox::ItemCount() const
{
    return static_cast<int>(::SendMessageW(handle_, CB_GETCOUNT, 0, 0));
}

std::wstring TComboBox::ItemText(int index) const
{
    const auto length = ::SendMessageW(handle_, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR)
        return {};
    // The length leaves out the terminator that the box also writes. For a text of 3 characters
    // the buffer holds 4 and is then cut back to 3.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const auto copied = ::SendMessageW(handle_, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == CB_ERR ? 0 : static_cast<size_t>(copied));
    return text;
}

int TComboBox::ItemIndex() const
{
    // Gives -1 when nothing is selected.
    return static_cast<int>(::SendMessageW(handle_, CB_GETCURSEL, 0, 0));
}

// An index of -1 clears the selection. The parent gets no CBN_SELCHANGE for a change made this
// way.
void TComboBox::SetItemIndex(int index)
{
    ::SendMessageW(handle_, CB_SETCURSEL, index, 0);
}

void TComboBox::SetItemHeight(int height)
{
    ::SendMessageW(handle_, CB_SETITEMHEIGHT, 0, height);
}

void TComboBox::SetClosedHeight(int height)
{
    // Measured afresh on each call, since every height set below changes the window.
    const auto closed = [this] {
        RECT r{};
        ::GetWindowRect(handle_, &r);
        return static_cast<int>(r.bottom - r.top);
    };
    auto field = ::SendMessageW(handle_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    if (field == CB_ERR)
        return;
    // Corrected by what the box then shows: Wine reads the field back two higher than set.
    for (int pass = 0; pass < 2 && closed() != height; ++pass) {
        // Asked for 24 with a field of 15 and a box of 21, the first pass sets 18. If the box then
        // shows 26, the second sets 16 and it reaches 24.
        field += height - closed();
        // A height too small to hold the frame ends here, and the box keeps its present size.
        if (field <= 0)
            return;
        ::SendMessageW(handle_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

void TComboBox::SetDroppedWidth(int width)
{
    ::SendMessageW(handle_, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

// Can be more than was set, as the list is never narrower than the box.
int TComboBox::DroppedWidth() const
{
    return static_cast<int>(::SendMessageW(handle_, CB_GETDROPPEDWIDTH, 0, 0));
}

void TDateTimePicker::Create(HWND parent, int id, int left, int top, int width, int height, HFONT font,
                             const SYSTEMTIME& initial)
{
    handle_ = ::CreateWindowExW(0, DATETIMEPICK_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT,
                                left, top, width, height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SYSTEMTIME st = initial;
    DateTime_SetSystemtime(handle_, GDT_VALID, &st);
}

SYSTEMTIME TDateTimePicker::DateTime() const
{
    SYSTEMTIME st{};
    DateTime_GetSystemtime(handle_, &st);
    return st;
}

TimeOfDayMs TDateTimePicker::Time() const
{
    const SYSTEMTIME st = DateTime();
    // The reverse of ToSystemTime: 12:34:56.789 is 45,296 seconds, so 45,296,789.
    return ((st.wHour * 60 + st.wMinute) * 60 + st.wSecond) * TimeOfDayMs{1000} + st.wMilliseconds;
}

void TDateTimePicker::SetTime(TimeOfDayMs time)
{
    // Reads the whole value back first, so the date given to Create survives each change of time.
    SYSTEMTIME st = ToSystemTime(DateTime(), time);
    DateTime_SetSystemtime(handle_, GDT_VALID, &st);
}

void TDateTimePicker::SetFormat(const std::wstring& format)
{
    DateTime_SetFormat(handle_, format.c_str());
}

void TBitBtn::Create(HWND parent, int id, int left, int top, int width, int height, HFONT font,
                     const std::wstring& caption)
{
    // A press reaches the parent as WM_COMMAND with this id.
    handle_ = ::CreateWindowExW(0, WC_BUTTONW, caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                left, top, width, height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void TBitBtn::LoadGlyph(HINSTANCE instance, int resourceId, int numGlyphs, int margin)
{
    int size = 16;
    // Kept in a local so that the button goes on drawing from the old list until it has the new
    // one; a failed load leaves the old picture in place.
    UniqueImageList glyphs = LoadGlyphStrip(instance, resourceId, numGlyphs, size);
    if (!glyphs)
        return;
    // One image per button state: normal, hot, pressed, disabled, default, stylus-hot.
    if (numGlyphs >= 2) {
        const int disabled = 1;
        // Both icons are copies, taken out before the list is emptied and refilled. Frames A and B
        // become A, A, A, B, A, A; further frames are dropped. A single frame skips this, as the
        // button uses a lone image for all states.
        const UniqueIcon normal(::ImageList_GetIcon(glyphs.get(), 0, ILD_TRANSPARENT));
        const UniqueIcon grey(::ImageList_GetIcon(glyphs.get(), disabled, ILD_TRANSPARENT));
        ::ImageList_RemoveAll(glyphs.get());
        for (HICON icon : {normal.get(), normal.get(), normal.get(), grey.get(), normal.get(), normal.get()})
            ::ImageList_ReplaceIcon(glyphs.get(), -1, icon);
    }
    BUTTON_IMAGELIST images{};
    images.himl = glyphs.get();
    images.margin = {margin, 0, 0, 0};
    images.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
    ::SendMessageW(handle_, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    // The button no longer draws from the old pictures: they can go.
    glyphs_ = std::move(glyphs);
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // With no callback given, ticks come to the owner as WM_TIMER with this id.
    if (enabled)
        ::SetTimer(owner_, id_, Interval, nullptr);
    else
        ::KillTimer(owner_, id_);
}

void TTimer::SetInterval(UINT interval)
{
    if (interval == Interval)
        return;
    // A stopped timer only remembers the interval and uses it at the next start.
    Interval = interval;
    if (enabled_)
        ::SetTimer(owner_, id_, Interval, nullptr);
}

// ---- form ----

ScreenRect PrimaryWorkArea(const MonitorServices& services)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // The point 0,0 lies on the primary monitor by definition, wherever the others are placed.
    HMONITOR primary = services.monitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    // The fallback is the whole primary screen, taskbar included.
    if (!primary || !services.getMonitorInfo(primary, &info))
        return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

TForm::~TForm()
{
    // The link is cut first: the derived part is already gone, so messages sent during destruction
    // must go to DefWindowProcW. The WM_DESTROY case therefore does not run on this path.
    if (handle_) {
        ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        ::DestroyWindow(handle_);
    }
}

void TForm::DestroyHandle()
{
    if (handle_)
        ::DestroyWindow(handle_); // WM_NCDESTROY clears handle_
}

void TForm::CreateForm(HINSTANCE instance, const Layout& layout)
{
    // Made before the window, because painting and the colour messages use it as soon as they
    // arrive.
    background_.reset(::CreateSolidBrush(layout.color));

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // Registered once per instance; later forms share the class, its first icon included, which is
    // why each window gets its own icons below. The class has no background brush, since every
    // form fills its own.
    if (!::GetClassInfoExW(instance, kFormClass, &wc)) {
        wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = layout.icon;
        wc.lpszClassName = kFormClass;
        ::RegisterClassExW(&wc);
    }

    const SIZE frame = WindowSizeForClient(layout.clientWidth, layout.clientHeight, layout.style, layout.exStyle,
                                           layout.dpi);
    const int width = frame.cx;
    const int height = frame.cy;
    // On one monitor: centred on all of them it could straddle the seam.
    const ScreenPoint at = CentredIn(PrimaryWorkArea(layout.monitors), width, height);

    ::CreateWindowExW(layout.exStyle, kFormClass, layout.caption.c_str(), layout.style, at.x, at.y, width, height,
                      nullptr, nullptr, instance, this);
    // handle_ was set by WindowProc during creation, so handlers could already use it. It is null
    // if creation failed.
    if (handle_ && layout.icon) {
        ::SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(layout.icon));
        ::SendMessageW(handle_, WM_SETICON, ICON_SMALL,
                       reinterpret_cast<LPARAM>(layout.smallIcon ? layout.smallIcon : layout.icon));
    }
}

void TForm::SetClientSize(int width, int height)
{
    // The frame as the window has it now, already drawn for its scale.
    RECT frame{}, client{};
    ::GetWindowRect(handle_, &frame);
    ::GetClientRect(handle_, &client);
    // The client rectangle starts at 0, so its right edge is its width. A window 416 wide with a
    // client of 400 has 16 of frame, and asking for 500 gives 516.
    const int cx = width + (frame.right - frame.left) - client.right;
    const int cy = height + (frame.bottom - frame.top) - client.bottom;
    ::SetWindowPos(handle_, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetColor(COLORREF color)
{
    // Made before the old one is given up, so a failure keeps the present colour.
    UniqueBrush brush(::CreateSolidBrush(color));
    if (!brush)
        return;
    background_ = std::move(brush);
    // Children are included because static controls and buttons take their background from this
    // brush.
    if (handle_)
        ::RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// UpdateWindow has the form painted before this returns, without waiting for the message loop.
void TForm::Show(int showCommand)
{
    ::ShowWindow(handle_, showCommand);
    ::UpdateWindow(handle_);
}

void TForm::PaintContent(HDC dc, const RECT& area)
{
    ::FillRect(dc, &area, background_.get());
    // Drawn in the order they were added, so a later one lies on top. The list does not own them:
    // each must outlive the form's use of it.
    for (TGraphicControl* control : graphics_) {
        RECT r = control->BoundsRect(), overlap;
        // An empty rectangle never overlaps, so a control with no width or height is not painted.
        if (::IntersectRect(&overlap, &r, &area))
            control->Paint(dc);
    }
}

TGraphicControl* TForm::ControlAt(POINT point) const
{
    for (TGraphicControl* control : graphics_) {
        RECT r = control->BoundsRect();
        // The right and bottom edges do not count: a control at 10 with width 20 takes 10 to 29.
        if (control->TakesMouse() && ::PtInRect(&r, point))
            return control;
    }
    return nullptr;
}

LRESULT TForm::RouteMouse(UINT message, LPARAM lParam)
{
    // The coordinates are signed: during capture the mouse may be left of or above the client
    // area, and -5 must not be read as 65531.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // WM_MOUSELEAVE carries no position, and its lParam would otherwise be read as a point.
    TGraphicControl* under = message == WM_MOUSELEAVE ? nullptr : ControlAt(point);
    switch (message) {
    case WM_LBUTTONDOWN:
        if (under) {
            // Capture brings the release here even when it happens outside the window.
            captured_ = under;
            ::SetCapture(handle_);
            under->MouseDown();
        }
        break;
    case WM_LBUTTONUP:
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that case would
        // otherwise take the press as lost and cancel the click.
        if (TGraphicControl* control = std::exchange(captured_, nullptr)) {
            ::ReleaseCapture();
            control->MouseUp(control == under);
        }
        break;
    default: // WM_MOUSEMOVE, WM_MOUSELEAVE
        // While a button is held only that control hears of moves, so others do not light up as
        // the mouse is dragged across them.
        if (captured_) {
            captured_->MouseHover(captured_ == under);
        } else if (hot_ != under) {
            if (hot_)
                hot_->MouseHover(false);
            hot_ = under;
            if (hot_) {
                hot_->MouseHover(true);
                // Leave tracking ends after one notice, so it is asked for again each time a
                // control becomes hot. Without it the control would stay lit after the mouse left
                // the window.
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
    // An override should pass on what it does not handle, or painting and mouse routing stop.
    return DefaultHandler(message, wParam, lParam);
}

LRESULT TForm::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        // Claiming the erase is done avoids a flash of bare background before the paint.
        return 1; // WM_PAINT fills the background
    case WM_PAINT: {
        PaintDC dc(handle_);
        PaintContent(dc.get(), dc.area());
        return 0;
    }
    // Draws the whole client area into the sender's DC; themed child controls ask for their
    // parent's background this way.
    case WM_PRINTCLIENT: {
        RECT client;
        ::GetClientRect(handle_, &client);
        PaintContent(reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        // The brush stays the form's: the control only borrows it for drawing.
        return reinterpret_cast<LRESULT>(background_.get());
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
        return RouteMouse(message, lParam);
    case WM_CAPTURECHANGED:
        // Capture lost to another window, such as a dialog, ends the press without a click. After
        // a normal release captured_ is already null.
        if (captured_ && reinterpret_cast<HWND>(lParam) != handle_)
            std::exchange(captured_, nullptr)->MouseUp(false);
        return 0;
    case WM_DESTROY:
        // Other forms may close without ending the message loop.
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
        // WM_NCCREATE brings the pointer given to CreateWindowExW. Messages sent even earlier find
        // no object and go to DefWindowProcW below.
        self = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->handle_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<TForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (!self)
        return ::DefWindowProcW(window, message, wParam, lParam);
    // The last message: clearing both links keeps later calls and the destructor from using a dead
    // window.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->handle_ = nullptr;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    // Handlers report their own failures; this is the last stop before Win32.
    try {
        return self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        Application.HandleException();
        return 0;
    }
}

} // namespace platform
