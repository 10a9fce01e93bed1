#include "win/support.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "system/settings.h"
#include "system/modules.h"
#include "system/system_error.h"

namespace testsupport {

std::wstring BinDirectory()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir = path;
    return dir.substr(0, dir.find_last_of(L"\\/") + 1);
}

bool UnderWine()
{
    return sys::SystemFunction<FARPROC>(L"ntdll.dll", "wine_get_version") != nullptr;
}

std::string SystemErrorText(DWORD code)
{
    return "error " + std::to_string(code) + ": " + Narrow(sys::SystemError(code).message());
}

std::runtime_error StartFailure(const std::wstring& exe, DWORD error)
{
    return std::runtime_error("can't start " + Narrow(exe) + ", " + SystemErrorText(error));
}

ScratchKey::ScratchKey(std::wstring path) : key_{HKEY_CURRENT_USER, std::move(path)}
{
    ::RegDeleteTreeW(key_.root, key_.path.c_str()); // what a crashed run left
}

ScratchKey::~ScratchKey()
{
    // Refused only where there is nothing to remove: the test wrote nothing.
    ::RegDeleteTreeW(key_.root, key_.path.c_str());
}

void RemoveTestKeysRootIfEmpty()
{
    DWORD subkeys = 0, values = 0;
    {
        HKEY opened = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, kTestKeysRoot, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
            return; // not there: nothing to remove
        const sys::UniqueRegKey root(opened);
        if (::RegQueryInfoKeyW(root.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr)
            != ERROR_SUCCESS)
            return;
    }
    // Refused only when another test program has just written under it.
    if (subkeys == 0 && values == 0)
        ::RegDeleteKeyW(HKEY_CURRENT_USER, kTestKeysRoot);
}

static std::wstring Quote(const std::wstring& arg)
{
    std::wstring quoted = L"\"";
    for (wchar_t c : arg) {
        if (c == L'"')
            quoted += L'\\';
        quoted += c;
    }
    return quoted + L"\"";
}

PROCESS_INFORMATION CreateTestProcess(const std::wstring& exe, std::wstring commandLine, DWORD flags,
                                      STARTUPINFOW& startup)
{
    PROCESS_INFORMATION started{};
    for (int attempt = 1;; ++attempt) {
        wchar_t* line = commandLine.empty() ? nullptr : commandLine.data();
        if (::CreateProcessW(exe.c_str(), line, nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &started))
            return started;
        const DWORD error = ::GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == 3 || !UnderWine())
            throw StartFailure(exe, error);
        ::Sleep(100);
    }
}

ChildProcess::ChildProcess(const std::wstring& exe, const std::vector<std::wstring>& args,
                           std::optional<WORD> showCommand)
{
    std::wstring commandLine = Quote(exe);
    for (const auto& arg : args)
        commandLine += L" " + Quote(arg);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    if (showCommand) {
        si.dwFlags |= STARTF_USESHOWWINDOW;
        si.wShowWindow = *showCommand;
    }
    const PROCESS_INFORMATION pi = CreateTestProcess(exe, commandLine, 0, si);
    ::CloseHandle(pi.hThread);
    process_.reset(pi.hProcess);
    id_ = pi.dwProcessId;
}

ChildProcess::~ChildProcess()
{
    if (process_ && Running()) {
        ::TerminateProcess(process_.get(), 99);
        ::WaitForSingleObject(process_.get(), 5000);
    }
}

DWORD ChildProcess::WaitExit(DWORD milliseconds)
{
    ::WaitForSingleObject(process_.get(), milliseconds);
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process_.get(), &code);
    return code;
}

bool ChildProcess::Running()
{
    return ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

ChildProcess StartTestProgram(const std::vector<std::wstring>& args, const std::wstring& exe)
{
    static int counter = 0;
    const std::wstring eventName = L"HalvetorTestReady" + std::to_wstring(::GetCurrentProcessId()) + L"_"
                                   + std::to_wstring(++counter);
    sys::UniqueKernelHandle ready(::CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    if (!ready) {
        const DWORD error = ::GetLastError();
        throw std::runtime_error("can't make the event " + Narrow(eventName) + ", " + SystemErrorText(error));
    }
    std::vector<std::wstring> all = args;
    all.push_back(L"--ready");
    all.push_back(eventName);
    ChildProcess child(BinDirectory() + exe, all);
    const DWORD waited = ::WaitForSingleObject(ready.get(), 20000);
    if (waited == WAIT_FAILED) {
        const DWORD error = ::GetLastError();
        throw std::runtime_error("can't wait for " + Narrow(exe) + " to get ready, " + SystemErrorText(error));
    }
    if (waited != WAIT_OBJECT_0) {
        const DWORD code = child.WaitExit(0);
        throw std::runtime_error(Narrow(exe)
                                 + (code == STILL_ACTIVE
                                        ? " did not get ready within 20 s"
                                        : " exited with code " + std::to_string(code) + " before it was ready"));
    }
    return child;
}

namespace {

struct Search {
    DWORD id;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND w, LPARAM p)
{
    auto* search = reinterpret_cast<Search*>(p);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(w, &owner);
    if (owner == search->id)
        search->found.push_back(w);
    return TRUE;
}

} // namespace

std::vector<HWND> WindowsOf(DWORD processId)
{
    Search search{processId, {}};
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> TestWindowsOf(DWORD processId)
{
    auto windows = WindowsOf(processId);
    std::erase_if(windows, [](HWND w) {
        wchar_t name[64] = {};
        ::GetClassNameW(w, name, 64);
        return std::wstring(name) != L"HalvetorTestWindow";
    });
    return windows;
}

std::string Narrow(const std::wstring& text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                           nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

sys::UniqueBitmap TopDownBitmap(int width, int height, const DWORD*& pixels)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    sys::UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    pixels = static_cast<const DWORD*>(bits);
    return bitmap;
}

} // namespace testsupport
