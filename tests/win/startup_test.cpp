// Start-up as the entry point runs it, and what the executables import.
#include <gtest/gtest.h>
#include <objbase.h>
#include <shobjidl.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "core/error.h"
#include "system/system_error.h"
#include "ui/Unit1.h"
#include "ui/kit/application.h"
#include "ui/kit/application.h"
#include "win/support.h"

namespace {

// Every call of the roles that start-up makes, in order, with what held when
// the DLL search was restricted.
struct StartupRecord {
    std::vector<std::string> calls;
    bool comBefore = true;
    bool windowsBefore = true;
};

class RecordingProcessControl : public sys::ProcessControl {
public:
    RecordingProcessControl(StartupRecord& record, sys::ProcessControl& next) : record_(record), next_(next) {}
    void LoadDllsOnlyFromSystem() override
    {
        record_.calls.push_back("dll search");
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        record_.comBefore = ::CoGetApartmentType(&type, &qualifier) != CO_E_NOTINITIALIZED;
        record_.windowsBefore = ::FindWindowW(L"HalvetorForm", nullptr) != nullptr;
    }
    void Terminate() override { next_.Terminate(); }

private:
    StartupRecord& record_;
    sys::ProcessControl& next_;
};

class RecordingNotices : public sys::WindowNotices {
public:
    RecordingNotices(StartupRecord& record, sys::WindowNotices& next) : record_(record), next_(next) {}
    void AllowMessageFromShell(HWND window, UINT message) override
    {
        record_.calls.push_back("message filter");
        next_.AllowMessageFromShell(window, message);
    }
    std::unique_ptr<sys::SleepWatch> WatchSuspendResume(HWND window) override
    {
        return next_.WatchSuspendResume(window);
    }

private:
    StartupRecord& record_;
    sys::WindowNotices& next_;
};

class RecordingNames : public sys::AccessibleNames {
public:
    RecordingNames(StartupRecord& record, sys::AccessibleNames& next) : record_(record), next_(next) {}
    void SetAccessibleName(HWND control, const std::wstring& name) override
    {
        record_.calls.push_back("accessible name");
        next_.SetAccessibleName(control, name);
    }

private:
    StartupRecord& record_;
    sys::AccessibleNames& next_;
};

class RecordingScreen : public testsupport::ForwardedScreen {
public:
    RecordingScreen(StartupRecord& record, sys::Screen& next) : ForwardedScreen(next), record_(record) {}
    core::ScreenRect PrimaryWorkArea() override
    {
        record_.calls.push_back("work area");
        return next_.PrimaryWorkArea();
    }
    int WindowDpi(HWND window) override
    {
        record_.calls.push_back("window dpi");
        return next_.WindowDpi(window);
    }
    sys::UniqueFont MakeFont(const LOGFONTW& description) override
    {
        record_.calls.push_back("font");
        return next_.MakeFont(description);
    }
    std::vector<int> TextWidths(HWND window, HFONT font, const std::vector<std::wstring>& texts) override
    {
        record_.calls.push_back("measuring");
        return next_.TextWidths(window, font, texts);
    }

private:
    StartupRecord& record_;
};

class RecordingWindows : public testsupport::ForwardedWindows {
public:
    RecordingWindows(StartupRecord& record, core::WindowList& next) : ForwardedWindows(next), record_(record) {}
    core::TitledWindows Titled(const std::vector<core::ProcessId>& detailsFor) override
    {
        record_.calls.push_back("windows");
        return next_.Titled(detailsFor);
    }

private:
    StartupRecord& record_;
};

TEST(Startup, RestrictsTheDllSearchBeforeAnythingElse)
{
    testsupport::FakeSystem system;
    system.timeKey.path = L"Software\\HalvetorTests\\Startup";
    StartupRecord recording;
    RecordingProcessControl processControl(recording, system.processControl);
    RecordingNotices notices(recording, system.windowNotices);
    RecordingNames names(recording, system.accessibleNames);
    RecordingScreen screen(recording, system.screen);
    RecordingWindows windows(recording, system.windows);
    system.processControlRole = &processControl;
    system.windowNoticesRole = &notices;
    system.accessibleNamesRole = &names;
    system.screenRole = &screen;
    system.windowsRole = &windows;
    // A thread of its own: no COM, no window, and a loop that ends at once.
    std::thread([&] {
        ::PostQuitMessage(0);
        app::RunHalvetor(::GetModuleHandleW(nullptr), SW_SHOWNOACTIVATE, system);
    }).join();

    ASSERT_FALSE(recording.calls.empty());
    EXPECT_EQ("dll search", recording.calls.front());
    EXPECT_EQ(1, std::count(recording.calls.begin(), recording.calls.end(), "dll search"));
    EXPECT_GT(recording.calls.size(), 5u) << "the window was made and shown";
    EXPECT_FALSE(recording.comBefore) << "COM came first";
    EXPECT_FALSE(recording.windowsBefore) << "a window came first";
    EXPECT_TRUE(system.errors.empty());
}

// ---- COM objects go before their apartment

// Whether COM was still up on the thread when each fake object went.
struct Releases {
    std::atomic<int> made{0};
    std::atomic<int> inApartment{0};
    std::atomic<int> afterApartment{0};
} releases;

bool ComUpOnThisThread()
{
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    return ::CoGetApartmentType(&type, &qualifier) == S_OK;
}

// An in-process fake of the shell's taskbar object. On Windows the last
// CoUninitialize unloads the real one's DLL, and a Release after it crashes.
class FakeTaskbarList final : public ITaskbarList3 {
public:
    FakeTaskbarList() { ++releases.made; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_ITaskbarList || iid == IID_ITaskbarList2 || iid == IID_ITaskbarList3) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references_;
        if (left == 0) {
            ++(ComUpOnThisThread() ? releases.inApartment : releases.afterApartment);
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND, ULONGLONG, ULONGLONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND, TBPFLAG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return S_OK; }

private:
    ~FakeTaskbarList() = default;
    ULONG references_ = 1;
};

class FakeTaskbarFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; } // static: never freed
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* made = new FakeTaskbarList;
        const HRESULT result = made->QueryInterface(iid, object);
        made->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
} standInFactory;

// A clock the test moves from its own thread while Halvetor's reads it.
class SharedClock : public core::Clock {
public:
    std::uint64_t UnbiasedTime() override { return now.load(); }
    std::atomic<std::uint64_t> now{testsupport::FakeClock::kStart};
};

// Our fake is registered for the taskbar object in Halvetor's apartment,
// at the first call once the window is made.
class RegisteringNotices : public sys::WindowNotices {
public:
    explicit RegisteringNotices(sys::WindowNotices& next) : next_(next) {}
    void AllowMessageFromShell(HWND window, UINT message) override { next_.AllowMessageFromShell(window, message); }
    std::unique_ptr<sys::SleepWatch> WatchSuspendResume(HWND window) override
    {
        DWORD cookie = 0;
        registered = SUCCEEDED(::CoRegisterClassObject(CLSID_TaskbarList, &standInFactory, CLSCTX_INPROC_SERVER,
                                                       REGCLS_MULTIPLEUSE, &cookie));
        return next_.WatchSuspendResume(window);
    }
    bool registered = false;

private:
    sys::WindowNotices& next_;
};

TEST(Startup, EveryComObjectGoesWhileItsApartmentIsUpAlsoAfterACountdownThatEnded)
{
    auto target = testsupport::StartTestProgram({L"--window", L"Ended at zero, then Halvetor closes"});
    const testsupport::ScratchKey timeKey(L"Software\\HalvetorTests\\StartupCom");
    releases.made = releases.inApartment = releases.afterApartment = 0;
    std::atomic<bool> done{false};
    std::atomic<SharedClock*> running{nullptr};
    int result = -1, terminations = 0;
    bool registered = false;
    // A thread of its own, as wWinMain's: no apartment but Halvetor's, and the
    // system goes after RunHalvetor has returned.
    std::thread halvetor([&] {
        {
            // As wWinMain's: the shell's own taskbar, and the application's real end.
            testsupport::FakeSystem system;
            system.timeKey = timeKey;
            sys::ShellTaskbar taskbar;
            SharedClock clock;
            RegisteringNotices notices(system.windowNotices);
            system.processControl.quitOnTerminate = true;
            system.taskbarRole = &taskbar;
            system.clockRole = &clock;
            system.windowNoticesRole = &notices;
            running = &clock;
            result = app::RunHalvetor(::GetModuleHandleW(nullptr), SW_SHOWNOACTIVATE, system);
            running = nullptr;
            terminations = system.terminations;
            registered = notices.registered;
        }
        done = true;
    });

    HWND form = nullptr;
    testsupport::PumpUntil(
        [&] {
            form = ::FindWindowW(L"HalvetorForm", nullptr);
            return form && ::IsWindowVisible(form);
        },
        10000);
    ASSERT_TRUE(form) << "Halvetor's window never showed";
    HWND list = ::GetDlgItem(form, 101);
    const std::wstring entry = L"Ended at zero, then Halvetor closes (testprog.exe)";
    const LRESULT index = ::SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(entry.c_str()));
    EXPECT_GE(index, 0);
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(form, WM_COMMAND, MAKEWPARAM(101, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    ::SendMessageW(form, WM_COMMAND, MAKEWPARAM(ui::TForm1::kStartCommand, BN_CLICKED), 0);
    // The stored one minute has passed; the next message the loop takes ends it.
    running.load()->now += 61ull * 1000 * 10'000;
    ::PostMessageW(form, WM_NULL, 0, 0);

    if (!testsupport::PumpUntil([&] { return done.load(); }, 20000)) {
        ADD_FAILURE() << "the countdown's end never closed Halvetor";
        ::PostMessageW(form, WM_CLOSE, 0, 0);
    }
    halvetor.join();

    EXPECT_EQ(0, result);
    EXPECT_EQ(1, terminations);
    EXPECT_EQ(4u, target.WaitExit(10000)) << "not closed as asked, with its own exit code";
    ASSERT_TRUE(registered);
    EXPECT_GE(releases.made.load(), 1) << "the countdown never asked for the taskbar";
    EXPECT_EQ(releases.made.load(), releases.inApartment.load());
    EXPECT_EQ(0, releases.afterApartment.load()) << "released after the last CoUninitialize";
}

// ---- a window that can't be made

LRESULT CALLBACK RefuseTheForm(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        wchar_t name[64] = {};
        ::GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
        if (std::wstring(name) == L"HalvetorForm")
            return 1; // as an exhausted desktop heap would
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(Startup, AWindowThatCanNotBeMadeIsReportedAndHalvetorExitsWithAFailure)
{
    testsupport::FakeSystem system;
    system.timeKey.path = L"Software\\HalvetorTests\\NoWindow";
    int result = 0;
    std::thread([&] {
        using UniqueHook = sys::UniqueHandle<sys::NullTraits<HHOOK, ::UnhookWindowsHookEx>>;
        const UniqueHook refuse(::SetWindowsHookExW(WH_CBT, RefuseTheForm, nullptr, ::GetCurrentThreadId()));
        // Should the loop run regardless, it ends at once instead of never.
        ::PostQuitMessage(0);
        result = app::RunHalvetor(::GetModuleHandleW(nullptr), SW_SHOWNOACTIVATE, system);
    }).join();

    EXPECT_NE(0, result);
    ASSERT_EQ(1u, system.errors.size());
    EXPECT_EQ(0u, system.errors[0].rfind(L"Halvetor: ", 0)) << testsupport::Narrow(system.errors[0]);
    EXPECT_GT(system.errors[0].size(), 12u) << "a message from the system";
    EXPECT_EQ(nullptr, ::FindWindowW(L"HalvetorForm", nullptr));
}

// Windows asked for after the form was refused, and whether it was.
bool formRefused = false;
int madeAfterRefusal = 0;

LRESULT CALLBACK RefuseTheFormAndCountTheRest(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        wchar_t name[64] = {};
        ::GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
        if (std::wstring(name) == L"HalvetorForm") {
            formRefused = true;
            ::SetLastError(ERROR_NOT_ENOUGH_MEMORY); // the form's own failure, as the report should say
            return 1;
        }
        if (formRefused)
            ++madeAfterRefusal;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Nothing is made on a refused window: the report is the form's own failure,
// not that of a control made for a window that isn't there.
TEST(Startup, NothingIsMadeAfterTheRefusedWindowAndTheReportIsItsOwn)
{
    testsupport::FakeSystem system;
    system.timeKey.path = L"Software\\HalvetorTests\\NoWindow";
    formRefused = false;
    madeAfterRefusal = 0;
    int result = 0;
    std::thread([&] {
        using UniqueHook = sys::UniqueHandle<sys::NullTraits<HHOOK, ::UnhookWindowsHookEx>>;
        const UniqueHook refuse(
            ::SetWindowsHookExW(WH_CBT, RefuseTheFormAndCountTheRest, nullptr, ::GetCurrentThreadId()));
        ::PostQuitMessage(0);
        result = app::RunHalvetor(::GetModuleHandleW(nullptr), SW_SHOWNOACTIVATE, system);
    }).join();

    ASSERT_TRUE(formRefused);
    EXPECT_EQ(1, result);
    EXPECT_EQ(0, madeAfterRefusal);
    const std::wstring own = L"Halvetor: " + core::ErrorReportText(sys::SystemError(ERROR_NOT_ENOUGH_MEMORY).message());
    ASSERT_EQ(1u, system.errors.size());
    EXPECT_EQ(testsupport::Narrow(own), testsupport::Narrow(system.errors[0]));
}

// The names of the DLLs an executable imports, read from its import table.
std::vector<std::wstring> ImportedDlls(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto at = [&](size_t offset, size_t size) {
        if (offset + size > bytes.size())
            throw std::runtime_error("truncated executable");
        return bytes.data() + offset;
    };
    const auto& dos = *reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
    const auto offset = static_cast<size_t>(dos.e_lfanew);
    const auto& file32 = *reinterpret_cast<const IMAGE_NT_HEADERS32*>(at(offset, sizeof(IMAGE_NT_HEADERS32)));
    const bool plus = file32.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    const IMAGE_DATA_DIRECTORY imports = plus ? reinterpret_cast<const IMAGE_NT_HEADERS64*>(
                                                    at(offset, sizeof(IMAGE_NT_HEADERS64)))
                                                    ->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT]
                                              : file32.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    const size_t sections = offset + offsetof(IMAGE_NT_HEADERS32, OptionalHeader)
                            + file32.FileHeader.SizeOfOptionalHeader;
    const auto fileOffset = [&](DWORD rva) {
        for (WORD i = 0; i < file32.FileHeader.NumberOfSections; ++i) {
            const auto& section = *reinterpret_cast<const IMAGE_SECTION_HEADER*>(
                at(sections + i * sizeof(IMAGE_SECTION_HEADER), sizeof(IMAGE_SECTION_HEADER)));
            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.Misc.VirtualSize)
                return static_cast<size_t>(rva - section.VirtualAddress + section.PointerToRawData);
        }
        throw std::runtime_error("an address outside every section");
    };
    std::vector<std::wstring> names;
    for (size_t entry = fileOffset(imports.VirtualAddress);; entry += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto& descriptor = *reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
            at(entry, sizeof(IMAGE_IMPORT_DESCRIPTOR)));
        if (descriptor.Name == 0)
            break;
        std::wstring name;
        for (const char* c = at(fileOffset(descriptor.Name), 1); *c; ++c)
            name += static_cast<wchar_t>(std::towlower(static_cast<unsigned char>(*c)));
        names.push_back(name);
    }
    return names;
}

TEST(Executables, ImportOnlyWindowsOwnSystemDlls)
{
    const std::vector<std::wstring> allowed{L"advapi32.dll", L"comctl32.dll", L"gdi32.dll",
                                            L"kernel32.dll", L"msvcrt.dll",   L"ole32.dll",
                                            L"oleaut32.dll", L"shell32.dll",  L"user32.dll"};
    const std::wstring bin = testsupport::BinDirectory();
    // This build's executable, and the other build's beside it when built.
    const std::wstring own = bin + L"..\\..\\Halvetor.exe";
    const std::wstring other = bin + (sizeof(void*) == 8 ? L"..\\..\\..\\Halvetor.exe" : L"..\\..\\x64\\Halvetor.exe");
    int read = 0;
    for (const std::wstring& exe : {own, other}) {
        if (exe != own && ::GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        SCOPED_TRACE(testsupport::Narrow(exe));
        const auto imported = ImportedDlls(exe);
        EXPECT_GE(imported.size(), 5u);
        for (const auto& dll : imported)
            EXPECT_NE(allowed.end(), std::find(allowed.begin(), allowed.end(), dll)) << testsupport::Narrow(dll);
        ++read;
    }
    EXPECT_GE(read, 1);
}

} // namespace
