#pragma once
// The least of a form-and-controls layer that the main window needs: a form
// that owns its child windows, labels and picture buttons it paints itself,
// and a timer whose on/off flag is kept here (SetTimer again would reset it).
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/time_text.h"
#include "platform/unique_handle.h"
#include "platform/window_placement.h"

namespace platform {

struct FontDescription {
    std::wstring face = L"Tahoma";
    int height = -11;
    bool bold = false;
};

UniqueFont CreateControlFont(const FontDescription& font);

using Event = std::function<void()>;

class TForm;

// A control with no window of its own: the form paints it and routes the
// mouse to it. It takes no focus and is not in the tab order.
class TGraphicControl {
public:
    virtual ~TGraphicControl() = default;
    RECT BoundsRect() const { return {Left, Top, Left + Width, Top + Height}; }
    virtual void Paint(HDC dc) = 0;
    // Only controls that answer the mouse get it routed to them.
    virtual bool TakesMouse() const { return false; }
    virtual void MouseDown() {}
    virtual void MouseUp(bool inside) { (void)inside; }
    virtual void MouseHover(bool inside) { (void)inside; }

    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::wstring Hint;
};

class TLabel : public TGraphicControl {
public:
    void Paint(HDC dc) override;
    std::wstring Caption;
    HFONT Font = nullptr;
};

// A flat picture button: the glyph is drawn with the bottom-left pixel's
// colour left out; a frame shows while the mouse is over it or presses it.
class TJvTransparentButton : public TGraphicControl {
public:
    void LoadGlyph(HINSTANCE instance, int resourceId, int numGlyphs);
    void Paint(HDC dc) override;
    bool TakesMouse() const override { return true; }
    void MouseDown() override;
    void MouseUp(bool inside) override;
    void MouseHover(bool inside) override;

    Event OnClick;
    TForm* Owner = nullptr;

private:
    void Invalidate();
    UniqueImageList glyphs_;
    int glyphSize_ = 16;
    bool pressed_ = false;
    bool hot_ = false;
};

class TWinControl {
public:
    virtual ~TWinControl() = default;
    HWND Handle() const { return handle_; }
    RECT BoundsRect() const;
    void SetBounds(int left, int top, int width, int height);
    void SetFont(HFONT font);
    std::wstring Hint;

protected:
    HWND handle_ = nullptr;
};

class TComboBox : public TWinControl {
public:
    TComboBox() = default;
    TComboBox(const TComboBox&) = delete;
    TComboBox& operator=(const TComboBox&) = delete;
    ~TComboBox() override;
    void Create(HWND parent, int id, int left, int top, int width, int height, HFONT font);
    void Clear();
    int AddItem(const std::wstring& text);
    int ItemCount() const;
    std::wstring ItemText(int index) const;
    int ItemIndex() const;
    void SetItemIndex(int index);
    void SetItemHeight(int height);
    // The closed box's height, its frame included.
    void SetClosedHeight(int height);
    void SetDroppedWidth(int width);
    int DroppedWidth() const;
    // No redrawing while many entries are added.
    void BeginUpdate();
    void EndUpdate();
    bool AutoDropDown = false;

private:
    static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM);
    void Unsubclass();
    WNDPROC original_ = nullptr;
};

// Holds a box's redrawing off for a scope.
class ComboUpdate {
public:
    explicit ComboUpdate(TComboBox& box) : box_(box) { box_.BeginUpdate(); }
    ComboUpdate(const ComboUpdate&) = delete;
    ComboUpdate& operator=(const ComboUpdate&) = delete;
    ~ComboUpdate() { box_.EndUpdate(); }

private:
    TComboBox& box_;
};

// Shows and edits a time of day; the date part never changes.
class TDateTimePicker : public TWinControl {
public:
    void Create(HWND parent, int id, int left, int top, int width, int height, HFONT font,
                const SYSTEMTIME& initial);
    TimeOfDayMs Time() const;
    void SetTime(TimeOfDayMs time);
    SYSTEMTIME DateTime() const;
    void SetFormat(const std::wstring& format);
};

class TBitBtn : public TWinControl {
public:
    void Create(HWND parent, int id, int left, int top, int width, int height, HFONT font,
                const std::wstring& caption);
    // Replaces the picture; margin is the space left of it.
    void LoadGlyph(HINSTANCE instance, int resourceId, int numGlyphs, int margin = 4);
    Event OnClick;

private:
    UniqueImageList glyphs_;
};

class TTimer {
public:
    void Attach(HWND owner, UINT_PTR id) { owner_ = owner, id_ = id; }
    bool Enabled() const { return enabled_; }
    // Switching on a running timer changes nothing: its ticks are not shifted.
    void SetEnabled(bool enabled);
    // Another interval restarts a running timer; the same one changes nothing.
    void SetInterval(UINT interval);
    UINT Interval = 1000;
    Event OnTimer;
    UINT_PTR Id() const { return id_; }

private:
    HWND owner_ = nullptr;
    UINT_PTR id_ = 0;
    bool enabled_ = false;
};

// Seams for the monitors, which Wine shows only one of.
struct MonitorServices {
    HMONITOR(WINAPI* monitorFromPoint)(POINT, DWORD) = ::MonitorFromPoint;
    BOOL(WINAPI* getMonitorInfo)(HMONITOR, LPMONITORINFO) = ::GetMonitorInfoW;
};

// The primary monitor's area less the taskbar and docked bars.
ScreenRect PrimaryWorkArea(const MonitorServices& services = {});

// The base of a main window: a window class, a fixed client size centred on
// the primary monitor's work area, a background colour, and the painting and
// mouse routing of its graphic controls. Subclasses handle the rest in
// HandleMessage.
class TForm {
public:
    TForm() = default;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;
    virtual ~TForm();

    HWND Handle() const { return handle_; }
    void Show(int showCommand);

    // Paints the background and graphic controls: also into a memory DC.
    void PaintContent(HDC dc, const RECT& area);
    void AddGraphicControl(TGraphicControl* control) { graphics_.push_back(control); }
    // A new background colour, painted at once.
    void SetColor(COLORREF color);

protected:
    struct Layout {
        std::wstring caption;
        int clientWidth = 0;
        int clientHeight = 0;
        COLORREF color = RGB(240, 240, 240);
        DWORD style = 0;
        DWORD exStyle = 0;
        HICON icon = nullptr;
        HICON smallIcon = nullptr; // the caption's and taskbar's; the big one when null
        MonitorServices monitors;
        int dpi = 96; // the scale the client size is given for
    };
    void CreateForm(HINSTANCE instance, const Layout& layout);
    // A subclass calls this from its destructor: the window and its children
    // go while the fonts, pictures and controls they use still exist.
    void DestroyHandle();
    // Resizes the window for a client size; the top-left corner stays.
    void SetClientSize(int width, int height);
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT RouteMouse(UINT message, LPARAM lParam);
    TGraphicControl* ControlAt(POINT point) const;

    HWND handle_ = nullptr;
    UniqueBrush background_;
    std::vector<TGraphicControl*> graphics_;
    TGraphicControl* captured_ = nullptr;
    TGraphicControl* hot_ = nullptr;
};

} // namespace platform
