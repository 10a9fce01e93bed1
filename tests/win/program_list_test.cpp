// The program list built from real windows under Wine.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/application.h"
#include "programs/program_list.h"
#include "ui/Unit1.h"
#include "win/support.h"

using testsupport::Narrow;
using testsupport::StartTestProgram;

namespace {

std::vector<std::wstring> shownMessages;
void RecordMessage(const std::wstring& text) { shownMessages.push_back(text); }

struct Entry {
    std::wstring text;
    std::uint32_t processId;
};

std::vector<Entry> EntriesOf(const TForm1& form)
{
    std::vector<Entry> entries;
    for (int i = 0; i < form.CB1.ItemCount(); ++i)
        entries.push_back({form.CB1.ItemText(i), programs::ProcessIds.at(static_cast<size_t>(i))});
    return entries;
}

// The entries of one process, less the input method window the system gives
// every GUI thread.
std::vector<Entry> EntriesOfProcess(const TForm1& form, DWORD processId)
{
    auto entries = EntriesOf(form);
    std::erase_if(entries, [&](const Entry& e) {
        return e.processId != processId || e.text.starts_with(L"Default IME (");
    });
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

    EXPECT_EQ(static_cast<std::uint32_t>(form.CB1.ItemCount()), programs::ProcessIdCount);
    EXPECT_EQ(programs::ProcessIds.size(), programs::ProcessIdCount);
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
    EXPECT_TRUE(std::any_of(own.begin(), own.end(), [&](const Entry& e) { return e.text == expected; }))
        << Narrow(expected);
}

TEST_F(ProgramListTest, KeepsTheCreationTimeOfEachListedProcess)
{
    auto child = StartTestProgram({L"--window", L"Timed"});
    TForm1 form(::GetModuleHandleW(nullptr), Services());
    form.NaplnCB();
    const auto expected = programs::ProcessCreationTime(child.Handle());
    ASSERT_TRUE(expected.has_value());
    bool found = false;
    for (std::uint32_t i = 0; i < programs::ProcessIdCount; ++i) {
        if (programs::ProcessIds[i] == child.Id()) {
            found = true;
            EXPECT_EQ(expected, programs::ProcessStarts.at(i));
        }
    }
    EXPECT_TRUE(found);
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
    EXPECT_EQ(2u, programs::ProcessIdCount);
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
    EXPECT_EQ(0u, programs::ProcessIdCount);
    EXPECT_EQ(-1, form.CB1.ItemIndex());
}

HANDLE WINAPI RefuseOpen(DWORD, BOOL, DWORD)
{
    ::SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

TEST_F(ProgramListTest, AProcessThatCantBeOpenedGivesEmptyParentheses)
{
    auto child = StartTestProgram({L"--window", L"Locked"});
    auto services = Services();
    services.programList.openProcess = RefuseOpen;
    TForm1 form(::GetModuleHandleW(nullptr), services);
    form.NaplnCB();
    const auto mine = EntriesOfProcess(form, child.Id());
    ASSERT_EQ(1u, mine.size());
    EXPECT_EQ(L"Locked ()", mine[0].text);
    EXPECT_TRUE(shownMessages.empty());
}

TEST_F(ProgramListTest, FallsBackToTheFullImageNameWhenModulesCantBeRead)
{
    // Under Wine the module query fails for 64-bit processes: every process
    // of ours here is 32-bit, so the fallback is checked directly instead.
    auto child = StartTestProgram({L"--window", L"Path"});
    const std::wstring path = programs::ExePathFromPid(child.Id());
    EXPECT_EQ(L"testprog.exe", path.substr(path.find_last_of(L'\\') + 1)) << Narrow(path);
}

} // namespace
