#pragma once
// The base of a main window: a window class, a fixed client size centred on
// the primary monitor's work area, a background colour, the painting and
// mouse routing of its graphic controls, and the one place where a failure
// leaving a handler becomes the standard error report. Subclasses handle the
// rest in HandleMessage.
//
// The window goes when this base does: a subclass keeps what its window and
// controls use (fonts, icons, pictures, the controls themselves) in a base
// listed before this one, so that it outlives the window.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "system/dialogs.h"
#include "system/screen.h"
#include "system/unique_handle.h"
#include "ui/kit/graphic_controls.h"

namespace ui::kit {

// Shows the standard error report for the exception in flight, owned by one
// of our windows or by none, titled as the application; the one place a
// failure is reported.
void ReportFailure(sys::Dialogs& dialogs, HWND owner, const std::wstring& title) noexcept;

class TForm {
public:
    // What a form needs of the system: its scale and placing, and the
    // report of a failure, titled as the application is. Both outlive it.
    TForm(sys::Screen& screen, sys::Dialogs& dialogs, std::wstring title)
        : screen_(screen), dialogs_(dialogs), title_(std::move(title))
    {
    }
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;
    virtual ~TForm();

    HWND Handle() const { return handle_; }
    void Show(int showCommand);
    // For what the user must see now, a failure's report among it: uncovers
    // the window and restores it when minimised; a subclass also brings it
    // to the front.
    virtual void ComeForward();
    // Uncloaks the window if its first show still keeps it cloaked: Windows
    // cloaks what a cloaked window owns, its message boxes too.
    void Uncover();
    const std::wstring& Title() const { return title_; }

    void AddGraphicControl(TGraphicControl* control);
    // A new background colour, painted at once.
    void SetColor(COLORREF color);

    // Shortcut keys, whichever control has the focus; the message loop translates them.
    virtual HACCEL Accelerators() const { return nullptr; }
    // The message loop calls this after each message it has handled; a
    // failure is reported as a handler's is.
    void AfterMessage() noexcept;

protected:
    // What AfterMessage runs.
    virtual void OnAfterMessage() {}

    struct CreateOptions {
        std::wstring caption;
        int clientWidth = 0;
        int clientHeight = 0;
        COLORREF color = RGB(240, 240, 240);
        DWORD style = 0;
        DWORD exStyle = 0;
        // The window class's icon, for the system's scale; the class takes
        // its small image from the same resource.
        HICON icon = nullptr;
        int dpi = 96; // the scale the client size is given for
    };
    // Throws the system's failure when the window can't be made.
    void CreateForm(HINSTANCE instance, const CreateOptions& options);
    // Resizes the window for a client size at a scale; the top-left corner
    // stays. When minimised, sets the size it is restored to.
    void SetClientSize(int width, int height, int dpi);
    // The window's size for a client size at a scale, its frame drawn at that scale.
    SIZE FrameSizeForClient(int width, int height, int dpi) const;
    // Centred by its visible frame on the primary monitor's work area, or at
    // its top-left when larger; by its own rectangle until first shown.
    void CentreOnPrimaryWorkArea();
    // Handlers throw; WindowProc reports what they throw.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);

    sys::Screen& screen_;

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    // The one place where a handler's failure is reported, inside its catch:
    // the window comes forward, then the standard error report.
    void ReportHandlerFailure() noexcept;
    // Paints the background and graphic controls, for WM_PAINT and WM_PRINTCLIENT.
    void PaintContent(HDC dc, const RECT& area);
    LRESULT RouteMouse(UINT message, LPARAM lParam);
    TGraphicControl* ControlAt(POINT point) const;

    sys::Dialogs& dialogs_;
    std::wstring title_;
    HWND handle_ = nullptr;
    bool cloaked_ = false;   // kept out of the user's sight while first shown
    bool shownOnce_ = false; // the window manager knows its visible frame
    sys::UniqueBrush background_;
    std::vector<TGraphicControl*> graphics_;
    TGraphicControl* captured_ = nullptr;
    TGraphicControl* hot_ = nullptr;
};

} // namespace ui::kit
