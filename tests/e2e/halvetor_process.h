#pragma once
// The real Halvetor.exe started as a separate process and driven from
// outside with window messages only, as a user's clicks would reach it.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "win/support.h"

namespace e2e {

// How long anything is waited for: generous, since Wine can be slow to start.
constexpr DWORD kPatience = 20000;

// A test program's exit code once its window was closed as asked at zero;
// a forced end's is 0.
constexpr DWORD kClosedAsAsked = 4;

// Puts a process we started in a job that ends it should the driver die first.
void EndWithDriver(HANDLE process);

// Starts a test program and ties it to the driver's lifetime.
testsupport::ChildProcess StartTarget(const std::vector<std::wstring>& args);

// The titles of a process's own test windows.
std::vector<std::wstring> TitlesOf(DWORD processId);

// The remembered countdown time as Halvetor keeps it, read and written
// directly; nullopt means no stored value (writing it deletes the value).
std::optional<std::wstring> StoredTime();
void SetStoredTime(const std::optional<std::wstring>& text);

// The stored time as the test found it, put back when this goes, and the
// keys of its path that were not there taken away again; what can't be put
// back fails the test.
class StoredTimeKept {
public:
    StoredTimeKept();
    StoredTimeKept(const StoredTimeKept&) = delete;
    StoredTimeKept& operator=(const StoredTimeKept&) = delete;
    ~StoredTimeKept();

private:
    std::string saved_;
};

// A time of day as the user's locale writes it by default.
std::wstring LocaleTimeText(WORD hours, WORD minutes, WORD seconds);

// An exit code as Windows' status codes are written: a crash reads 0xC0000005.
std::string ExitCodeText(DWORD code);

// The frame as the user sees it: without the invisible resize borders that
// Windows 10 and later count in the window's rectangle.
RECT VisibleFrame(HWND window);

// The refresh picture button's middle in a Halvetor window's client area,
// at the scale whose layout has that window's client width: under Wine a
// window of another process tells no other scale than the asking process's.
POINT RefreshButtonMiddle(HWND form);

// A display scale set in the prefix for programs started meanwhile; the one
// found before comes back when this goes. Wine reads it as a program starts.
class ScopedLogPixels {
public:
    explicit ScopedLogPixels(DWORD dpi);
    ScopedLogPixels(const ScopedLogPixels&) = delete;
    ScopedLogPixels& operator=(const ScopedLogPixels&) = delete;
    ~ScopedLogPixels();

private:
    std::optional<DWORD> before_;
};

// Stands in for the web browser: web addresses the shell opens meanwhile are
// handed to our test program, which notes them in a file.
class BrowserStandIn {
public:
    BrowserStandIn();
    BrowserStandIn(const BrowserStandIn&) = delete;
    BrowserStandIn& operator=(const BrowserStandIn&) = delete;
    ~BrowserStandIn();
    // The addresses opened so far, in order.
    std::vector<std::wstring> Opened() const;
    // Waits until at least that many were opened; returns them all.
    std::vector<std::wstring> WaitForOpened(size_t count, DWORD milliseconds = kPatience) const;

private:
    std::wstring file_;
    std::optional<std::wstring> before_;
};

struct ChildWindow {
    HWND handle;
    std::wstring className;
    std::wstring text;
    RECT bounds; // in the main window's client coordinates
    DWORD style;
};

class HalvetorProcess {
public:
    // HALVETOR_EXE when set, else the build's ..\..\Halvetor.exe.
    static std::wstring ExePath();

    // Starts Halvetor and waits for its main window and a filled list.
    explicit HalvetorProcess(const std::vector<std::wstring>& args = {});
    // Started with a show command as a shortcut would give it; waits for its
    // main window only (shown, unless the command hides it).
    explicit HalvetorProcess(WORD showCommand);

    DWORD Id() const { return process_.Id(); }
    HWND MainWindow() const { return main_; }
    // The scale its window is drawn at, in pixels per inch.
    int Dpi() const;
    std::wstring Caption() const { return TextOf(main_); }
    RECT ClientRect() const;

    // The main window's own child windows in z-order.
    std::vector<ChildWindow> Children() const;
    // The first child of that class; throws when there is none.
    ChildWindow Child(const std::wstring& className) const;

    // The program list's entries and selected index, read across processes.
    std::vector<std::wstring> Entries() const;
    int Selection() const;
    bool Lists(const std::wstring& entry) const;
    bool WaitUntilListed(const std::wstring& entry, DWORD milliseconds = kPatience) const;

    // The index of an entry, or -1.
    int IndexOf(const std::wstring& entry) const;
    // Selects an entry as picking it in the list would.
    void Select(int index) const;
    // What the time picker shows.
    std::wstring PickerText() const;

    // A left click at a point of the main window's client area.
    void Click(POINT clientPoint) const;
    // Clicks the refresh picture button; returns at once.
    void ClickRefresh() const;
    // Clicks the start button; returns once Halvetor has handled the click.
    void PressStart() const;
    // A key pressed and let go while that window of Halvetor's has the focus.
    void PressKey(HWND target, WORD key) const;
    void Close() const;
    // Shows the window from outside, as another program may.
    void Show(int showCommand) const;
    // The exit code, or STILL_ACTIVE when it did not exit in time.
    DWORD WaitExit(DWORD milliseconds = kPatience) { return process_.WaitExit(milliseconds); }
    bool Running() { return process_.Running(); }

    static std::wstring TextOf(HWND window);

private:
    LRESULT SendToList(UINT message, WPARAM wParam, LPARAM lParam) const;
    void WaitForWindow(bool visible);
    void WaitForList() const;

    testsupport::ChildProcess process_;
    HWND main_ = nullptr;
};

} // namespace e2e
