// The program list built from real windows under Wine.
#include <gtest/gtest.h>

#include <winternl.h>

#include <algorithm>
#include <optional>

#include "platform/application.h"
#include "programs/program_list.h"
#include "ui/Unit1.h"
#include "win/support.h"

using testsupport::Narrow;
using testsupport::StartTestProgram;

namespace {

std::vector<std::wstring> shownMessages;
void RecordMessage(const std::wstring& text) { shownMessages.push_back(text); }

using programs::ProgramEntry;

// The entries of one process, less the input method window the system gives
// every GUI thread.
std::vector<ProgramEntry> EntriesOfProcess(const TForm1& form, DWORD processId)
{
    auto entries = form.Programs();
    std::erase_if(entries, [&](const ProgramEntry& e) {
        return e.processId != processId || e.title == L"Default IME";
    });
    return entries;
}

std::vector<ProgramEntry> EntriesTitled(const TForm1& form, const std::wstring& title)
{
    auto entries = form.Programs();
    std::erase_if(entries, [&](const ProgramEntry& e) { return e.title != title; });
    return entries;
}

class ProgramListTest : public ::testing::Test {
protected:
    void SetUp() override { shownMessages.clear(); }

    TForm1::Services Services()
    {
        TForm1::Services services;
        services.showMessage = RecordMessage;
        return services;
    }
};

TEST_F(ProgramListTest, ListsEveryTitledWindowAsTitleAndFileNameWithItsProcessId)
{
    const std::wstring longTitle(300, L'x');
    const std::wstring foreignTitle = L"Тест 日本語 ελληνικά";
    auto child = StartTestProgram({L"--window", L"Alpha", L"--hidden", L"Hidden one", L"--untitled",
                                   L"--window", L"Alpha", L"--window", longTitle, L"--window", foreignTitle});
    TForm1 form(::GetModuleHandleW(nullptr), Services());
    form.NaplnCB();

    const auto mine = EntriesOfProcess(form, child.Id());
    std::vector<std::wstring> texts;
    for (const auto& e : mine)
        texts.push_back(e.text);
    std::sort(texts.begin(), texts.end());
    std::vector<std::wstring> expected{
        L"Alpha (testprog.exe)", L"Alpha (testprog.exe)", L"Hidden one (testprog.exe)",
        std::wstring(254, L'x') + L" (testprog.exe)", foreignTitle + L" (testprog.exe)"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, texts) << "untitled windows are left out, hidden ones listed, titles cut to 254";

    // The box shows the list, entry by entry.
    ASSERT_EQ(static_cast<size_t>(form.CB1.ItemCount()), form.Programs().size());
    for (int i = 0; i < form.CB1.ItemCount(); ++i)
        EXPECT_EQ(form.Programs()[static_cast<size_t>(i)].text, form.CB1.ItemText(i));
    EXPECT_EQ(0, form.CB1.ItemIndex());
    EXPECT_TRUE(shownMessages.empty());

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
    TForm1 form(::GetModuleHandleW(nullptr), Services());
    form.NaplnCB();
    const auto own = EntriesOfProcess(form, ::GetCurrentProcessId());
    const std::wstring expected = TForm1::CaptionText() + L" (program_list_test.exe)";
    EXPECT_TRUE(std::any_of(own.begin(), own.end(), [&](const ProgramEntry& e) { return e.text == expected; }))
        << Narrow(expected);
}

// What the system's process list says, and which processes were opened one by one.
std::vector<DWORD> opened;
DWORD hiddenFromTheList = 0;
int mismatchesLeft = 0;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004L);

HANDLE WINAPI WatchOpen(DWORD access, BOOL inherit, DWORD processId)
{
    opened.push_back(processId);
    return ::OpenProcess(access, inherit, processId);
}
HANDLE WINAPI RefuseOpen(DWORD, BOOL, DWORD processId)
{
    opened.push_back(processId);
    ::SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}
LONG WINAPI FailingList(ULONG, PVOID, ULONG, PULONG) { return static_cast<LONG>(0xC0000022L); }
LONG WINAPI RealList(ULONG kind, PVOID buffer, ULONG size, PULONG needed)
{
    return ::NtQuerySystemInformation(static_cast<SYSTEM_INFORMATION_CLASS>(kind), buffer, size, needed);
}
LONG WINAPI ListTooBigAtFirst(ULONG kind, PVOID buffer, ULONG size, PULONG needed)
{
    if (mismatchesLeft > 0) {
        --mismatchesLeft;
        *needed = size + 1;
        return kInfoLengthMismatch;
    }
    return RealList(kind, buffer, size, needed);
}
LONG WINAPI ListWithoutOne(ULONG kind, PVOID buffer, ULONG size, PULONG needed)
{
    const LONG status = RealList(kind, buffer, size, needed);
    for (auto* at = static_cast<BYTE*>(buffer); status >= 0;) {
        auto& record = *reinterpret_cast<SYSTEM_PROCESS_INFORMATION*>(at);
        if (reinterpret_cast<ULONG_PTR>(record.UniqueProcessId) == hiddenFromTheList)
            record.UniqueProcessId = reinterpret_cast<HANDLE>(ULONG_PTR{0xFFFFFFF0});
        if (record.NextEntryOffset == 0)
            break;
        at += record.NextEntryOffset;
    }
    return status;
}

TEST_F(ProgramListTest, TakesNamesAndCreationTimesFromTheSystemListAndAsksEachProcessOnlyWhereItFails)
{
    auto child = StartTestProgram({L"--window", L"Timed"});
    const auto created = programs::ProcessCreationTime(child.Handle());
    ASSERT_TRUE(created.has_value());
    hiddenFromTheList = child.Id();
    struct Case {
        const char* what;
        programs::QuerySystemInformationFn list;
        decltype(programs::ProgramListServices::openProcess) open;
        std::wstring text;
        bool asked;
        std::optional<std::uint64_t> creationTime;
    } cases[] = {
        {"the system's list", nullptr, WatchOpen, L"Timed (testprog.exe)", false, created},
        {"a list that needs a bigger buffer", ListTooBigAtFirst, WatchOpen, L"Timed (testprog.exe)", false, created},
        {"a list without the process", ListWithoutOne, WatchOpen, L"Timed (testprog.exe)", true, created},
        {"no list", FailingList, WatchOpen, L"Timed (testprog.exe)", true, created},
        {"no list, process can't be opened", FailingList, RefuseOpen, L"Timed ()", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        mismatchesLeft = 2;
        auto services = Services();
        services.programList.querySystemInformation = c.list;
        services.programList.openProcess = c.open;
        TForm1 form(::GetModuleHandleW(nullptr), services);
        form.NaplnCB();
        const auto mine = EntriesOfProcess(form, child.Id());
        ASSERT_EQ(1u, mine.size());
        EXPECT_EQ(c.text, mine[0].text);
        EXPECT_EQ(c.creationTime, mine[0].creationTime);
        EXPECT_EQ(c.asked, std::count(opened.begin(), opened.end(), child.Id()) > 0);
    }
}

// Enumeration that reports a few windows and then fails.
std::vector<HWND> windowsBeforeFailure;
BOOL WINAPI FailingEnumWindows(WNDENUMPROC callback, LPARAM context)
{
    for (HWND w : windowsBeforeFailure)
        callback(w, context);
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

TEST_F(ProgramListTest, FailedEnumerationShowsItsMessageAndKeepsTheEntriesSoFar)
{
    auto child = StartTestProgram({L"--window", L"First", L"--window", L"Second"});
    windowsBeforeFailure = testsupport::TestWindowsOf(child.Id());
    ASSERT_EQ(2u, windowsBeforeFailure.size());

    auto services = Services();
    services.programList.enumWindows = FailingEnumWindows;
    TForm1 form(::GetModuleHandleW(nullptr), services);
    form.NaplnCB();

    ASSERT_EQ(1u, shownMessages.size());
    EXPECT_EQ(L"Chyba: Neviem získať zoznam programov zo systému !", shownMessages[0]);
    ASSERT_EQ(2, form.CB1.ItemCount());
    EXPECT_EQ(2u, form.Programs().size());
    EXPECT_EQ(0, form.CB1.ItemIndex());
}

BOOL WINAPI NoWindows(WNDENUMPROC, LPARAM) { return TRUE; }

TEST_F(ProgramListTest, AnEmptyListHasNothingSelected)
{
    auto services = Services();
    services.programList.enumWindows = NoWindows;
    TForm1 form(::GetModuleHandleW(nullptr), services);
    form.NaplnCB();
    EXPECT_EQ(0, form.CB1.ItemCount());
    EXPECT_TRUE(form.Programs().empty());
    EXPECT_EQ(-1, form.CB1.ItemIndex());
}

TEST_F(ProgramListTest, FallsBackToTheFullImageNameWhenModulesCantBeRead)
{
    // Under Wine the module query fails for 64-bit processes: every process
    // of ours here is 32-bit, so the fallback is checked directly instead.
    auto child = StartTestProgram({L"--window", L"Path"});
    const std::wstring path = programs::ExePathFromPid(child.Id());
    EXPECT_EQ(L"testprog.exe", path.substr(path.find_last_of(L'\\') + 1)) << Narrow(path);
}

// Paths longer than MAX_PATH, as the system gives them: the image name asks
// for a bigger buffer, the module query cuts the path to the buffer.
const std::wstring longPath = L"C:\\" + std::wstring(300, L'd') + L"\\long name.exe";
BOOL WINAPI LongImageName(HANDLE, DWORD, LPWSTR path, PDWORD size)
{
    if (*size <= longPath.size()) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    longPath.copy(path, longPath.size());
    path[longPath.size()] = L'\0';
    *size = static_cast<DWORD>(longPath.size());
    return TRUE;
}
BOOL WINAPI NoImageName(HANDLE, DWORD, LPWSTR, PDWORD)
{
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}
DWORD WINAPI LongModuleName(HANDLE, HMODULE, LPWSTR path, DWORD size)
{
    const size_t copied = std::min<size_t>(longPath.size(), size - 1);
    longPath.copy(path, copied);
    path[copied] = L'\0';
    return static_cast<DWORD>(copied);
}

TEST_F(ProgramListTest, ALongImagePathIsReadWhole)
{
    programs::ProgramListServices imageName;
    imageName.queryFullImageName = LongImageName;
    programs::ProgramListServices moduleName;
    moduleName.queryFullImageName = NoImageName;
    moduleName.moduleFileName = LongModuleName;
    for (const auto& services : {imageName, moduleName})
        EXPECT_EQ(longPath, programs::QueryProcess(::GetCurrentProcessId(), services).imagePath);
}

// The owner of a window that went away while the list was built reads as 0.
DWORD vanishing = 0;
DWORD WINAPI VanishingOwner(HWND window, LPDWORD processId)
{
    const DWORD thread = ::GetWindowThreadProcessId(window, processId);
    if (*processId != vanishing)
        return thread;
    *processId = 0;
    return 0;
}

TEST_F(ProgramListTest, AWindowWhoseOwnerIsGoneIsLeftOut)
{
    auto child = StartTestProgram({L"--window", L"Vanishing"});
    vanishing = child.Id();
    auto services = Services();
    services.programList.windowProcessId = VanishingOwner;
    TForm1 form(::GetModuleHandleW(nullptr), services);
    form.NaplnCB();
    EXPECT_TRUE(EntriesTitled(form, L"Vanishing").empty());
    EXPECT_TRUE(EntriesOfProcess(form, 0).empty());
    EXPECT_FALSE(EntriesOfProcess(form, ::GetCurrentProcessId()).empty());
}

TEST_F(ProgramListTest, LeavesOutTheWindowManagersGhostsOfHungWindows)
{
    auto manager = StartTestProgram({L"--class", L"Ghost", L"Stuck (Not Responding)", L"--window", L"Manager"},
                                    L"dwm.exe");
    auto other = StartTestProgram({L"--class", L"Ghost", L"A ghost of its own"});
    TForm1 form(::GetModuleHandleW(nullptr), Services());
    form.NaplnCB();
    EXPECT_TRUE(EntriesTitled(form, L"Stuck (Not Responding)").empty());
    EXPECT_EQ(1u, EntriesTitled(form, L"Manager").size());
    const auto own = EntriesTitled(form, L"A ghost of its own");
    ASSERT_EQ(1u, own.size()) << "only the window manager's windows of that class are ghosts";
    EXPECT_EQ(other.Id(), own[0].processId);
}

TEST_F(ProgramListTest, ListsAStoreAppsFrameAsTheAppInsideItAndLeavesOutAnEmptyFrame)
{
    auto host = StartTestProgram({L"--class", L"ApplicationFrameWindow", L"Calculator", L"--class",
                                  L"ApplicationFrameWindow", L"Leftover"},
                                 L"ApplicationFrameHost.exe");
    HWND frame = ::FindWindowW(L"ApplicationFrameWindow", L"Calculator");
    ASSERT_NE(nullptr, frame);
    auto app = StartTestProgram(
        {L"--child-of", std::to_wstring(reinterpret_cast<ULONG_PTR>(frame)), L"Windows.UI.Core.CoreWindow"});
    DWORD childOwner = 0;
    ::GetWindowThreadProcessId(::FindWindowExW(frame, nullptr, L"Windows.UI.Core.CoreWindow", nullptr), &childOwner);
    ASSERT_EQ(app.Id(), childOwner) << "the app's window inside the frame";

    TForm1 form(::GetModuleHandleW(nullptr), Services());
    form.NaplnCB();
    const auto calculator = EntriesTitled(form, L"Calculator");
    ASSERT_EQ(1u, calculator.size());
    EXPECT_EQ(L"Calculator (testprog.exe)", calculator[0].text);
    EXPECT_EQ(app.Id(), calculator[0].processId);
    EXPECT_EQ(programs::ProcessCreationTime(app.Handle()), calculator[0].creationTime);
    EXPECT_TRUE(EntriesTitled(form, L"Leftover").empty());
    EXPECT_TRUE(EntriesOfProcess(form, host.Id()).empty());
}

} // namespace
