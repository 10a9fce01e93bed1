// The program list built from real windows under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/programs/program_list.h"
#include "ui/Unit1.h"
#include "ui/kit/application.h"
#include "win/support.h"

using testsupport::Narrow;
using testsupport::StartTestProgram;

namespace {

using core::ProgramEntry;

// The entries of one process, less the input method windows the system gives
// a GUI thread: Wine's one, and Windows' text services' second one.
std::vector<ProgramEntry> EntriesOfProcess(const ui::TForm1& form, DWORD processId)
{
    auto entries = form.Programs();
    std::erase_if(entries, [&](const ProgramEntry& e) {
        return e.process.id != processId || e.title == L"Default IME" || e.title == L"MSCTFIME UI";
    });
    return entries;
}

std::vector<ProgramEntry> EntriesTitled(const ui::TForm1& form, const std::wstring& title)
{
    auto entries = form.Programs();
    std::erase_if(entries, [&](const ProgramEntry& e) { return e.title != title; });
    return entries;
}

class ProgramListTest : public ::testing::Test {
protected:
    testsupport::FakeSystem system;
};

std::optional<std::uint64_t> CreationTime(HANDLE process)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user))
        return std::nullopt;
    return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

std::wstring FileName(const std::wstring& path)
{
    return path.substr(path.find_last_of(L'\\') + 1);
}

TEST_F(ProgramListTest, ListsEveryTitledWindowAsTitleAndFileNameWithItsProcessId)
{
    const std::wstring longTitle(300, L'x');
    const std::wstring foreignTitle = L"Тест 日本語 ελληνικά";
    auto child = StartTestProgram({L"--window", L"Alpha", L"--hidden", L"Hidden one", L"--untitled", L"--window",
                                   L"Alpha", L"--window", longTitle, L"--window", foreignTitle});
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    form.FormShow(); // the countdown off, the list rebuilt

    const auto mine = EntriesOfProcess(form, child.Id());
    std::vector<std::wstring> texts;
    for (const auto& e : mine)
        texts.push_back(e.text);
    std::sort(texts.begin(), texts.end());
    std::vector<std::wstring> expected{L"Alpha (testprog.exe)", L"Alpha (testprog.exe)", L"Hidden one (testprog.exe)",
                                       std::wstring(254, L'x') + L" (testprog.exe)", foreignTitle + L" (testprog.exe)"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, texts) << "untitled windows are left out, hidden ones listed, titles cut to 254";

    // The box shows the list, entry by entry.
    ASSERT_EQ(static_cast<size_t>(form.CB1.ItemCount()), form.Programs().size());
    for (int i = 0; i < form.CB1.ItemCount(); ++i)
        EXPECT_EQ(form.Programs()[static_cast<size_t>(i)].text, form.CB1.ItemText(i));
    EXPECT_EQ(0, form.CB1.ItemIndex());
    EXPECT_TRUE(system.messages.empty());

    // The list keeps the system's order of windows.
    const auto windows = testsupport::TestWindowsOf(child.Id());
    std::vector<std::wstring> systemOrder;
    for (HWND w : windows) {
        wchar_t title[255] = {};
        if (::GetWindowTextW(w, title, 255) > 0)
            systemOrder.push_back(std::wstring(title) + L" (testprog.exe)");
    }
    std::vector<std::wstring> listOrder;
    for (const auto& e : mine)
        listOrder.push_back(e.text);
    EXPECT_EQ(systemOrder, listOrder);
}

TEST_F(ProgramListTest, ListsItsOwnWindowWithItsOwnFileName)
{
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    form.NaplnCB();
    const auto own = EntriesOfProcess(form, ::GetCurrentProcessId());
    const std::wstring expected = ui::TForm1::CaptionText() + L" (program_list_test.exe)";
    EXPECT_TRUE(std::any_of(own.begin(), own.end(), [&](const ProgramEntry& e) { return e.text == expected; }))
        << Narrow(expected);
}

// A process asked once tells its name and creation time, and is known from
// then on for as long as it runs; once it has exited it is known no more.
TEST_F(ProgramListTest, AProcessAskedOnceIsKnownUntilItExits)
{
    auto child = StartTestProgram({L"--window", L"Timed"});
    const auto created = CreationTime(child.Handle());
    ASSERT_TRUE(created.has_value());
    sys::SystemProcesses processes;
    EXPECT_FALSE(processes.Known().contains(child.Id()));

    const core::ProcessFacts one = processes.Facts(child.Id());
    EXPECT_EQ(L"testprog.exe", FileName(one.imagePath)) << Narrow(one.imagePath);
    EXPECT_EQ(created, one.creationTime);
    const core::ProcessTable known = processes.Known();
    ASSERT_TRUE(known.contains(child.Id()));
    EXPECT_EQ(one.imagePath, known.at(child.Id()).imagePath);
    EXPECT_EQ(created, known.at(child.Id()).creationTime);

    // Its exit is told from another thread, a moment after it exits.
    ::TerminateProcess(child.Handle(), 7);
    ASSERT_EQ(7u, child.WaitExit(10000));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !processes.Known().contains(child.Id()); }, 5000));
}

// Either way to a process's path reads it whole, also where the first buffer
// is too short: the image name asks for a bigger one, the module query cuts
// the path to the buffer.
TEST_F(ProgramListTest, BothWaysToAPathReadItWholeWhateverTheFirstBuffer)
{
    auto child = StartTestProgram({L"--window", L"Path"});
    for (const unsigned firstChars : {unsigned{MAX_PATH}, 8u}) {
        SCOPED_TRACE(firstChars);
        const sys::SystemProcesses processes(firstChars);
        const std::wstring image = processes.ImageName(child.Handle());
        const std::wstring module = processes.MainModulePath(child.Handle());
        EXPECT_EQ(L"testprog.exe", FileName(image)) << Narrow(image);
        EXPECT_EQ(image, module);
    }
}

// The real windows: titled ones only, each with its owner, and what a window
// is only for the owners asked about.
TEST_F(ProgramListTest, TheDesktopTellsTitledWindowsWithTheirOwnersAndDetailsOnlyWhereAsked)
{
    auto child = StartTestProgram({L"--class", L"Ghost", L"Asked", L"--untitled"});
    auto other = StartTestProgram({L"--class", L"Ghost", L"Not asked"});
    sys::DesktopWindows desktop;
    const core::TitledWindows found = desktop.Titled({child.Id()});
    EXPECT_TRUE(found.complete);
    int asked = 0, notAsked = 0;
    for (const core::TitledWindow& w : found.windows) {
        EXPECT_FALSE(w.title.empty());
        if (w.title == L"Asked") {
            ++asked;
            EXPECT_EQ(child.Id(), w.owner);
            ASSERT_TRUE(w.details);
            EXPECT_EQ(L"Ghost", w.details->className);
        } else if (w.title == L"Not asked") {
            ++notAsked;
            EXPECT_EQ(other.Id(), w.owner);
            EXPECT_FALSE(w.details);
        }
    }
    EXPECT_EQ(1, asked);
    EXPECT_EQ(1, notAsked);
}

// Enumeration that reports a few windows and then fails.
class FailingEnumeration : public testsupport::ForwardedWindows {
public:
    FailingEnumeration(core::WindowList& real, DWORD only) : ForwardedWindows(real), only_(only) {}
    core::TitledWindows Titled(const std::vector<core::ProcessId>& detailsFor) override
    {
        core::TitledWindows found = next_.Titled(detailsFor);
        // The input method window the system gives every GUI thread is not the program's.
        std::erase_if(found.windows,
                      [&](const core::TitledWindow& w) { return w.owner != only_ || w.title == L"Default IME"; });
        found.complete = false;
        return found;
    }

private:
    DWORD only_;
};

TEST_F(ProgramListTest, FailedEnumerationShowsItsMessageAndKeepsTheEntriesSoFar)
{
    auto child = StartTestProgram({L"--window", L"First", L"--window", L"Second"});
    FailingEnumeration failing(system.windows, child.Id());
    system.windowsRole = &failing;
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    form.FormShow(); // the countdown off, the list rebuilt

    ASSERT_EQ(1u, system.messages.size());
    EXPECT_EQ(L"Chyba: Neviem získať zoznam programov zo systému !", system.messages[0]);
    ASSERT_EQ(2, form.CB1.ItemCount());
    EXPECT_EQ(2u, form.Programs().size());
    EXPECT_EQ(0, form.CB1.ItemIndex());

    // Minimised, the message would stay hidden: the window comes back first.
    form.Show(SW_SHOWNOACTIVATE);
    ::ShowWindow(form.Handle(), SW_MINIMIZE);
    system.dialogs.iconicOwners.clear();
    ::SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(ui::TForm1::kRefreshCommand, BN_CLICKED), 0);
    EXPECT_EQ(std::vector<bool>{false}, system.dialogs.iconicOwners);
}

TEST_F(ProgramListTest, AnEmptyListHasNothingSelected)
{
    system.listsWindows = false;
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    form.NaplnCB();
    EXPECT_EQ(0, form.CB1.ItemCount());
    EXPECT_TRUE(form.Programs().empty());
    EXPECT_EQ(-1, form.CB1.ItemIndex());
}

TEST_F(ProgramListTest, LeavesOutTheWindowManagersGhostsOfHungWindows)
{
    auto manager = StartTestProgram({L"--class", L"Ghost", L"Stuck (Not Responding)", L"--window", L"Manager"},
                                    L"dwm.exe");
    auto other = StartTestProgram({L"--class", L"Ghost", L"A ghost of its own"});
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    form.NaplnCB();
    EXPECT_TRUE(EntriesTitled(form, L"Stuck (Not Responding)").empty());
    EXPECT_EQ(1u, EntriesTitled(form, L"Manager").size());
    const auto own = EntriesTitled(form, L"A ghost of its own");
    ASSERT_EQ(1u, own.size()) << "only the window manager's windows of that class are ghosts";
    EXPECT_EQ(other.Id(), own[0].process.id);
}

TEST_F(ProgramListTest, ListsAStoreAppsFrameAsTheAppInsideItAndLeavesOutAnEmptyFrame)
{
    auto host = StartTestProgram(
        {L"--class", L"ApplicationFrameWindow", L"Test calculator", L"--class", L"ApplicationFrameWindow", L"Leftover"},
        L"ApplicationFrameHost.exe");
    HWND frame = ::FindWindowW(L"ApplicationFrameWindow", L"Test calculator");
    ASSERT_NE(nullptr, frame);
    auto app = StartTestProgram(
        {L"--child-of", std::to_wstring(reinterpret_cast<ULONG_PTR>(frame)), L"Windows.UI.Core.CoreWindow"});
    DWORD childOwner = 0;
    ::GetWindowThreadProcessId(::FindWindowExW(frame, nullptr, L"Windows.UI.Core.CoreWindow", nullptr), &childOwner);
    ASSERT_EQ(app.Id(), childOwner) << "the app's window inside the frame";

    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    form.NaplnCB();
    const auto calculator = EntriesTitled(form, L"Test calculator");
    ASSERT_EQ(1u, calculator.size());
    EXPECT_EQ(L"Test calculator (testprog.exe)", calculator[0].text);
    EXPECT_EQ(app.Id(), calculator[0].process.id);
    EXPECT_EQ(CreationTime(app.Handle()), calculator[0].process.creationTime);
    EXPECT_TRUE(EntriesTitled(form, L"Leftover").empty());
    EXPECT_TRUE(EntriesOfProcess(form, host.Id()).empty());
}

// Minimised, a store app's window leaves its frame and stands alone with the
// frame's title: the frame still names the app. A frame left by a closed app
// is not minimised and names none.
TEST_F(ProgramListTest, AMinimisedStoreAppsFrameStillNamesTheAppWhoseWindowLeftIt)
{
    auto host = StartTestProgram({L"--class", L"ApplicationFrameWindow", L"Test player", L"--class",
                                  L"ApplicationFrameWindow", L"Test leftover"},
                                 L"ApplicationFrameHost.exe");
    HWND frame = ::FindWindowW(L"ApplicationFrameWindow", L"Test player");
    HWND leftover = ::FindWindowW(L"ApplicationFrameWindow", L"Test leftover");
    ASSERT_TRUE(frame && leftover);
    ::ShowWindow(frame, SW_MINIMIZE);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ::IsIconic(frame) != FALSE; }, 5000));
    auto app = StartTestProgram({L"--class", L"Windows.UI.Core.CoreWindow", L"Test player"});

    sys::DesktopWindows desktop;
    EXPECT_EQ(app.Id(), desktop.Details(reinterpret_cast<core::WindowId>(frame)).appOwner);
    EXPECT_EQ(0u, desktop.Details(reinterpret_cast<core::WindowId>(leftover)).appOwner);
}

// A console window reports the program in it as its owner, though the
// console host's thread made it: each window's owner is asked of the window.
TEST_F(ProgramListTest, OnWindowsAConsoleWindowIsListedUnderTheProgramInIt)
{
    if (testsupport::UnderWine())
        GTEST_SKIP() << "Windows only: Wine's console host reports itself as the owner";
    wchar_t command[] = L"cmd.exe /k title Halvetor console test";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNOACTIVATE;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(::CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                                 &startup, &started));
    const sys::UniqueProcess console(started.hProcess);
    const sys::UniqueKernelHandle thread(started.hThread);
    HWND window = nullptr;
    testsupport::PumpUntil([&] { return (window = ::FindWindowW(L"ConsoleWindowClass", L"Halvetor console test")); },
                           10000);
    std::optional<DWORD> listedOwner;
    if (window) {
        for (const core::TitledWindow& w : sys::DesktopWindows().Titled({}).windows)
            if (w.window == reinterpret_cast<core::WindowId>(window))
                listedOwner = w.owner;
    }
    ::TerminateProcess(console.get(), 0);
    if (!window)
        GTEST_SKIP() << "the console opened in another host than the system's console window (a terminal)";
    ASSERT_TRUE(listedOwner);
    EXPECT_EQ(started.dwProcessId, *listedOwner);
}

} // namespace
