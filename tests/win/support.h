#pragma once
// Test helpers: the test programs started and always ended again, their
// windows, the message loop pumped, the layout's places; and the fakes.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/form_layout.h"
#include "system/registry.h"
#include "system/unique_handle.h"
#include "win/fakes.h"

namespace testsupport {

// A place of the window's layout as a rectangle in its client area, and its middle.
inline RECT Rect(const core::Box& box)
{
    return {box.left, box.top, box.left + box.width, box.top + box.height};
}
inline POINT Middle(const core::Box& box)
{
    return {box.left + box.width / 2, box.top + box.height / 2};
}

// The directory of the running test program, where the fixtures are built.
std::wstring BinDirectory();

// Whether this runs under Wine rather than on Windows itself. It decides only
// which tests are skipped, never what a test asserts.
bool UnderWine();

// The system's error as a test's message says it: its code and its text.
std::string SystemErrorText(DWORD code);

// What a test says when a program it starts can't start: the system's error.
std::runtime_error StartFailure(const std::wstring& exe, DWORD error);

// Where every test keeps its own keys, under HKEY_CURRENT_USER.
inline constexpr wchar_t kTestKeysRoot[] = L"Software\\HalvetorTests";

// Removes the root of the tests' own keys once nothing is left in it: each
// test removes its own key, and a test program removes the root as it ends
// (tests/win/test_main.cpp), so that a run leaves the registry as it found it.
void RemoveTestKeysRootIfEmpty();

// A key of the test's own under HKEY_CURRENT_USER, removed with everything
// under it when this is made and when it goes: a failed ASSERT leaves
// nothing for the next run, nor does a run that crashed (Wine gives a test
// program the same process id each run). It stands for its path wherever a
// test hands one on.
class ScratchKey {
public:
    explicit ScratchKey(std::wstring path);
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;
    ~ScratchKey();
    operator const sys::RegistryPath&() const { return key_; }
    const std::wstring& Path() const { return key_.path; }

private:
    sys::RegistryPath key_;
};

// A file of the test's own, removed when this goes.
class ScratchFile {
public:
    explicit ScratchFile(std::wstring path) : path_(std::move(path)) {}
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile() { ::DeleteFileW(path_.c_str()); } // refused where the test made none
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

// CreateProcessW as the tests call it; throws StartFailure when it can't.
// Wine now and then refuses a start with ERROR_INTERNAL_ERROR while many
// of its processes start at once: such a start is tried again, twice.
PROCESS_INFORMATION CreateTestProcess(const std::wstring& exe, std::wstring commandLine, DWORD flags,
                                      STARTUPINFOW& startup);

// A fixture program started with arguments; ended when this goes.
class ChildProcess {
public:
    // A show command as a shortcut or `start /min` hands it (STARTUPINFO's wShowWindow).
    explicit ChildProcess(const std::wstring& exe, const std::vector<std::wstring>& args,
                          std::optional<WORD> showCommand = std::nullopt);
    ChildProcess(ChildProcess&&) = default;
    ~ChildProcess();
    DWORD Id() const { return id_; }
    HANDLE Handle() const { return process_.get(); }
    // Waits for the process to exit; returns its exit code or STILL_ACTIVE.
    DWORD WaitExit(DWORD milliseconds);
    bool Running();

private:
    sys::UniqueProcess process_;
    DWORD id_ = 0;
};

// Starts tests/fixtures/testprog.exe, or a copy of it under another name,
// and waits until its windows exist.
ChildProcess StartTestProgram(const std::vector<std::wstring>& args, const std::wstring& exe = L"testprog.exe");

// The top-level windows of one process, in the system's order.
std::vector<HWND> WindowsOf(DWORD processId);
// Only the windows the test program made itself.
std::vector<HWND> TestWindowsOf(DWORD processId);

// Runs the message loop until the condition holds or time runs out.
template <typename Condition>
bool PumpUntil(Condition condition, DWORD milliseconds)
{
    const DWORD start = ::GetTickCount();
    while (!condition()) {
        if (::GetTickCount() - start > milliseconds)
            return false;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(10);
    }
    return true;
}

std::string Narrow(const std::wstring& text);

// A top-down 32-bit bitmap whose pixels can be read at once; null on failure.
sys::UniqueBitmap TopDownBitmap(int width, int height, const DWORD*& pixels);

} // namespace testsupport
