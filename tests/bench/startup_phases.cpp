// Halvetor's own start-up (RunHalvetor, as Halvetor.exe runs it), built like
// Halvetor.exe with its resources and manifest, taking the time where the
// window reaches its System, where windows are made or activated (a thread's
// own CBT hook) and around the form's window procedure. Started by
// bench_startup with the file to write the times to, once the window has closed.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "app/startup.h"
#include "bench/startup_phases.h"
#include "bench/timing.h"
#include "system/system.h"
#include "win/fakes.h"

namespace {

using namespace bench;

double marks[kMarkCount] = {};
int reached = kMarkCreated;

// Only the step after the last one reached counts: a call made again later
// (the time format is read twice) takes no time.
void Reach(StartupMark mark)
{
    if (mark == reached + 1) {
        marks[mark] = NowMilliseconds();
        reached = mark;
    }
}

// Windows itself; some calls of the roles say how far the start has got.
class TimedSettings : public sys::Settings {
public:
    bool HighContrast() override
    {
        Reach(kMarkButtons);
        return real_.HighContrast();
    }
    // FormShow reads the key and the time format in either order.
    sys::RegistryPath RememberedTimeKey() override
    {
        Reach(kMarkRebuilt);
        return real_.RememberedTimeKey();
    }
    core::TimeFormatSettings TimeSettings() override
    {
        Reach(kMarkRebuilt);
        return real_.TimeSettings();
    }
    std::int64_t HungAppTimeoutMs() override { return real_.HungAppTimeoutMs(); }

private:
    sys::UserSettings real_;
};

// The real roles, made before what forwards to them.
struct RealScreen {
    sys::WindowsScreen real;
};

class TimedScreen : private RealScreen, public testsupport::ForwardedScreen {
public:
    TimedScreen() : ForwardedScreen(real) {}
    int WindowDpi(HWND window) override
    {
        Reach(kMarkColours);
        return real.WindowDpi(window);
    }
    core::ScreenRect PrimaryWorkArea() override
    {
        Reach(kMarkDpi);
        return real.PrimaryWorkArea();
    }
};

// The list's first question: showing has reached FormShow's rebuild.
class TimedProcesses : private testsupport::RealProcesses, public testsupport::ForwardedProcesses {
public:
    TimedProcesses() : ForwardedProcesses(real) {}
    core::ProcessTable Known() override
    {
        Reach(kMarkShow);
        return real.Known();
    }
};

bool ClassIs(HWND window, const wchar_t* name)
{
    wchar_t className[64] = {};
    const int length = ::GetClassNameW(window, className, 64);
    const auto size = std::wcslen(name);
    // A versioned class name ends in the plain one.
    return length >= static_cast<int>(size) && std::wcscmp(className + length - size, name) == 0;
}

// The form's window procedure, and a step around it.
WNDPROC formProc = nullptr;
bool activated = false;

LRESULT CALLBACK WatchForm(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = ::CallWindowProcW(formProc, window, message, wParam, lParam);
    // The show work runs from the first show's WM_WINDOWPOSCHANGED, which
    // comes after the activation: from here to the first paint is its phase.
    if (message == WM_WINDOWPOSCHANGED && (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW)) {
        Reach(kMarkFormShown);
        if (activated)
            Reach(kMarkActivate);
    } else if (message == WM_PAINT)
        Reach(kMarkPainted);
    return result;
}

HHOOK hook = nullptr;

LRESULT CALLBACK WatchWindows(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const auto window = reinterpret_cast<HWND>(wParam);
        if (ClassIs(window, L"HalvetorForm")) {
            Reach(kMarkFormClass);
            formProc = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchForm)));
        } else if (ClassIs(window, L"ComboBox")) {
            Reach(kMarkFormWindow);
        } else if (ClassIs(window, L"SysDateTimePick32")) {
            Reach(kMarkList);
        } else if (ClassIs(window, L"Button")) {
            Reach(kMarkPicker);
        }
    } else if (code == HCBT_ACTIVATE) {
        activated = true;
        Reach(kMarkActivate);
    }
    return ::CallNextHookEx(hook, code, wParam, lParam);
}

void WriteMarks(const wchar_t* path)
{
    std::string text;
    for (int mark = kMarkMain; mark <= kMarkPainted; ++mark)
        text += std::to_string(marks[mark]) + "\n";
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    Reach(kMarkMain);
    sys::WindowsSystem windows;
    TimedSettings settings;
    TimedScreen screen;
    TimedProcesses processes;
    const sys::System real = windows.Roles();
    const sys::System system{real.clock,    real.windows,        processes,          real.shell,
                             real.dialogs,  real.taskbar,        real.foreground,    settings,
                             screen,        real.processControl, real.windowNotices, real.accessibleNames,
                             real.consoles, real.notifications};
    // Its own cost is small next to the phase it falls in.
    hook = ::SetWindowsHookExW(WH_CBT, WatchWindows, nullptr, ::GetCurrentThreadId());
    const int result = app::RunHalvetor(instance, showCommand, system);
    ::UnhookWindowsHookEx(hook);

    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv && argc > 1)
        WriteMarks(argv[1]);
    ::LocalFree(argv);
    return result;
}
