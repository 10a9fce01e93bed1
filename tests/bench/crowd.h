#pragma once
// The crowded desktop the benchmarks run on: many processes of ours, each
// with titled and untitled top-level windows; and the floor, the least any
// listing of them must do: enumerate the top-level windows and read every title.
// One of the crowd's windows can be retitled: a refresh then finds one entry
// changed, as after a user's work in another program.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "system/unique_handle.h"
#include "win/support.h"

namespace bench {

constexpr int kCrowdProcesses = 40;
constexpr int kCrowdTitledEach = 10;
constexpr int kCrowdUntitledEach = 5;

struct WindowCounts {
    int windows = 0;
    int titled = 0;
};

inline BOOL CALLBACK CountTitle(HWND window, LPARAM context)
{
    auto& counts = *reinterpret_cast<WindowCounts*>(context);
    wchar_t title[255];
    ++counts.windows;
    if (::GetWindowTextW(window, title, 255) > 0)
        ++counts.titled;
    return TRUE;
}

// One reading of the floor.
inline WindowCounts ReadAllTitles()
{
    WindowCounts counts;
    ::EnumWindows(CountTitle, reinterpret_cast<LPARAM>(&counts));
    return counts;
}

// Started, and ready when this returns; ended when the processes go.
inline std::vector<testsupport::ChildProcess> StartCrowd()
{
    std::vector<testsupport::ChildProcess> crowd;
    std::vector<sys::UniqueKernelHandle> events;
    std::vector<HANDLE> waitOn;
    for (int i = 0; i < kCrowdProcesses; ++i) {
        const std::wstring name = L"HalvetorBenchCrowd" + std::to_wstring(::GetCurrentProcessId()) + L"_"
                                  + std::to_wstring(i);
        events.emplace_back(::CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
        waitOn.push_back(events.back().get());
        crowd.emplace_back(testsupport::BinDirectory() + L"testprog.exe",
                           std::vector<std::wstring>{L"--crowd", std::to_wstring(kCrowdTitledEach),
                                                     std::to_wstring(kCrowdUntitledEach), std::to_wstring(i),
                                                     L"--ready", name});
    }
    const DWORD waited = ::WaitForMultipleObjects(static_cast<DWORD>(waitOn.size()), waitOn.data(), TRUE, 120000);
    if (waited == WAIT_TIMEOUT || waited == WAIT_FAILED)
        throw std::runtime_error("the crowd of windows did not get ready");
    return crowd;
}

// A window of our test program (by default one of the crowd's), retitled
// back and forth; its first title again at the end.
class RetitledWindow {
public:
    explicit RetitledWindow(const std::wstring& title = L"Report.docx [20.0]")
        : window_(::FindWindowW(L"HalvetorTestWindow", title.c_str())), title_(title)
    {
        if (!window_)
            throw std::runtime_error("no window of ours to retitle");
    }
    RetitledWindow(const RetitledWindow&) = delete;
    RetitledWindow& operator=(const RetitledWindow&) = delete;
    ~RetitledWindow() { ::SetWindowTextW(window_, title_.c_str()); }
    void Change()
    {
        changed_ = !changed_;
        ::SetWindowTextW(window_, (changed_ ? ChangedTitle() : title_).c_str());
    }
    bool Changed() const { return changed_; }
    std::wstring ChangedTitle() const { return title_ + L" - saved"; }

private:
    HWND window_;
    std::wstring title_;
    bool changed_ = false;
};

} // namespace bench
