#include "system/shell.h"

#include <windows.h>
#include <exdisp.h>
#include <oleauto.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include "system/com.h"
#include "system/modules.h"
#include "system/unique_handle.h"

namespace sys {

namespace {

// OLE Automation's strings and variants, loaded only when the desktop's
// shell is first used: the first paint needs none of it.
struct Automation {
    using AllocStringFn = BSTR(WINAPI*)(const OLECHAR*);
    using FreeStringFn = void(WINAPI*)(BSTR);
    using ClearFn = HRESULT(WINAPI*)(VARIANTARG*);

    static const Automation& Get() noexcept
    {
        static SystemLibrary library(L"oleaut32.dll");
        static const Automation loaded{library.Function<AllocStringFn>("SysAllocString"),
                                       library.Function<FreeStringFn>("SysFreeString"),
                                       library.Function<ClearFn>("VariantClear")};
        return loaded;
    }
    bool Usable() const noexcept { return allocString && freeString && clear; }

    AllocStringFn allocString;
    FreeStringFn freeString;
    ClearFn clear;
};

// A VARIANT cleared when it is destroyed.
class Variant {
public:
    Variant() noexcept { value_.vt = VT_EMPTY; }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { Automation::Get().clear(&value_); }
    VARIANT* get() noexcept { return &value_; }
    VARIANT& operator*() noexcept { return value_; }

private:
    VARIANT value_{};
};

struct BstrFree {
    void operator()(BSTR text) const noexcept { Automation::Get().freeString(text); }
};
using UniqueBstr = std::unique_ptr<OLECHAR, BstrFree>;

// Calls a method that returns an interface through its last argument: the
// interface, owned, or null when the call failed or returned none.
template <typename Interface, typename Call>
UniqueCom<Interface> Received(Call call) noexcept
{
    UniqueCom<Interface> received; // released even if the call returns one and then fails
    const HRESULT result = call(received.put());
    if (result != S_OK)
        return {};
    return received;
}

template <typename Interface, typename From>
UniqueCom<Interface> Query(From* object, REFIID iid) noexcept
{
    if (!object)
        return {};
    return Received<Interface>(
        [&](Interface** out) { return object->QueryInterface(iid, reinterpret_cast<void**>(out)); });
}

// The desktop's folder view, whose application object is the desktop shell's own.
UniqueCom<IShellDispatch2> FindDesktopShell() noexcept
{
    const auto windows = Received<IShellWindows>([](IShellWindows** out) {
        return ::CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                  reinterpret_cast<void**>(out));
    });
    if (!windows)
        return {};

    Variant location, root;
    (*location).vt = VT_I4;
    (*location).lVal = CSIDL_DESKTOP;
    long desktopWindow = 0;
    // S_FALSE: no desktop window.
    const auto desktop = Received<IDispatch>([&](IDispatch** out) {
        return windows->FindWindowSW(location.get(), root.get(), SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH, out);
    });
    const auto services = Query<IServiceProvider>(desktop.get(), IID_IServiceProvider);
    if (!services)
        return {};
    const auto browser = Received<IShellBrowser>([&](IShellBrowser** out) {
        return services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, reinterpret_cast<void**>(out));
    });
    if (!browser)
        return {};
    const auto view = Received<IShellView>([&](IShellView** out) { return browser->QueryActiveShellView(out); });
    if (!view)
        return {};
    const auto background = Received<IDispatch>([&](IDispatch** out) {
        return view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, reinterpret_cast<void**>(out));
    });
    const auto folderView = Query<IShellFolderViewDual>(background.get(), IID_IShellFolderViewDual);
    if (!folderView)
        return {};
    const auto application = Received<IDispatch>([&](IDispatch** out) { return folderView->get_Application(out); });
    return Query<IShellDispatch2>(application.get(), IID_IShellDispatch2);
}

class ExplorerDesktop final : public DesktopShell {
public:
    // False where there is no desktop shell, or no OLE Automation.
    bool Connect() noexcept
    {
        if (Automation::Get().Usable())
            shell_ = FindDesktopShell();
        return static_cast<bool>(shell_);
    }

    void AllowForeground() override
    {
        // Without it the browser may only flash on the taskbar: nothing to report.
        ::CoAllowSetForegroundWindow(shell_.get(), nullptr);
    }

    bool Open(const std::wstring& address) override
    {
        const Automation& automation = Automation::Get();
        const UniqueBstr file(automation.allocString(address.c_str()));
        if (!file)
            return false;
        Variant arguments, directory, verb, show;
        (*verb).vt = VT_BSTR;
        (*verb).bstrVal = automation.allocString(L"open");
        (*show).vt = VT_I4;
        (*show).lVal = SW_SHOWNORMAL;
        return SUCCEEDED(shell_->ShellExecute(file.get(), *arguments, *directory, *verb, *show));
    }

private:
    // Declared first, so that it ends after every object made in it.
    ComApartment apartment_;
    UniqueCom<IShellDispatch2> shell_;
};

using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

} // namespace

void WindowsShell::OpenAddress(HWND owner, const std::wstring& address)
{
    // The shell is loaded on the first click, not before the first paint.
    static SystemLibrary shell32(L"shell32.dll");
    const auto shellExecute = shell32.Function<ShellExecuteFn>("ShellExecuteW");
    // Nothing is reported when no handler opens it.
    if (shellExecute)
        shellExecute(owner, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::unique_ptr<DesktopShell> WindowsShell::ReachDesktopShell()
{
    auto desktop = std::make_unique<ExplorerDesktop>();
    if (!desktop->Connect())
        return nullptr;
    return desktop;
}

bool WindowsShell::RunsElevated()
{
    UniqueKernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        token.release(); // not a handle after a failed call: nothing to close
        return false;
    }
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    return ::GetTokenInformation(token.get(), TokenElevationType, &type, sizeof(type), &size)
           && type == TokenElevationTypeFull;
}

} // namespace sys
