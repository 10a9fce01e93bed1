// The program list's rules over the facts the windows and processes answer.
#include "core/programs/program_list.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using core::ProcessFacts;
using core::ProcessId;
using core::ProcessTable;
using core::TitledWindow;
using core::TitledWindows;
using core::WindowDetails;
using core::WindowId;

// A desktop made of facts: windows, and what the system tells of each process.
class FakeDesktop : public core::WindowList, public core::ProcessList {
public:
    struct Window {
        std::wstring title;
        ProcessId owner;
        std::wstring className = L"Plain";
        ProcessId appOwner = 0;
    };

    TitledWindows Titled(const std::vector<ProcessId>& detailsFor) override
    {
        detailsAskedFor = detailsFor;
        TitledWindows titled{{}, complete};
        for (size_t i = 0; i < windows.size(); ++i) {
            const Window& w = windows[i];
            TitledWindow value{i + 1, w.title, w.owner, std::nullopt};
            for (ProcessId host : detailsFor)
                if (host == w.owner)
                    value.details = WindowDetails{w.className, w.appOwner};
            titled.windows.push_back(value);
        }
        return titled;
    }
    WindowDetails Details(WindowId window) override
    {
        detailsAsked.push_back(window);
        const Window& w = windows.at(window - 1);
        return {w.className, w.appOwner};
    }

    ProcessTable Known() override { return systemList; }
    ProcessFacts Facts(ProcessId id) override
    {
        asked.push_back(id);
        const auto found = askedOneByOne.find(id);
        return found == askedOneByOne.end() ? ProcessFacts{} : found->second;
    }
    core::EndAccess Access(ProcessId) override { return {}; }
    core::RunState Watch(const core::ProcessIdentity&) override { return core::RunState::Gone; }
    core::EndResult Terminate(const core::ProcessIdentity&) override { return {}; }
    void TellExitsTo(std::uintptr_t, std::uint32_t) override {}
    void LetGoOfExited() override {}
    // The end is none of the listing's business.
    core::WindowState State(WindowId) override { return {}; }
    std::vector<core::WindowState> TopLevelOf(ProcessId) override { return {}; }
    bool AskToClose(WindowId) override { return false; }

    std::vector<Window> windows;
    bool complete = true;
    ProcessTable systemList;                         // the processes known already
    std::map<ProcessId, ProcessFacts> askedOneByOne; // what each process tells when asked by itself
    std::vector<ProcessId> detailsAskedFor;
    std::vector<WindowId> detailsAsked;
    std::vector<ProcessId> asked;
};

struct Entry {
    std::wstring text;
    ProcessId id;
    std::optional<std::uint64_t> created;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os)
{
    *os << testing::PrintToString(e.text) << " #" << e.id << " @" << (e.created ? std::to_string(*e.created) : "?");
}

std::vector<Entry> Entries(const core::ProgramList& list)
{
    std::vector<Entry> entries;
    for (const auto& e : list)
        entries.push_back({e.text, e.process.id, e.process.creationTime});
    return entries;
}

const ProcessFacts kEdit{L"C:\\Tools\\edit.exe", 100};
const ProcessFacts kMail{L"C:\\Apps\\mail.exe", 200};
const ProcessFacts kCalculator{L"C:\\Program Files\\WindowsApps\\calc.exe", 300};
const ProcessFacts kWindowManager{L"C:\\Windows\\System32\\dwm.exe", 10};
const ProcessFacts kFrameHost{L"C:\\Windows\\System32\\ApplicationFrameHost.exe", 20};

TEST(ProgramList, EachTitledWindowIsItsTitleAndItsProgramsFileNameInTheSystemsOrder)
{
    struct Case {
        const char* what;
        std::vector<FakeDesktop::Window> windows;
        std::vector<Entry> entries;
    } cases[] = {
        {"two windows of one program, one of another",
         {{L"Report", 1}, {L"Inbox", 2}, {L"Report 2", 1}},
         {{L"Report (edit.exe)", 1, 100}, {L"Inbox (mail.exe)", 2, 200}, {L"Report 2 (edit.exe)", 1, 100}}},
        {"an empty title and a window whose owner went away are left out",
         {{L"", 1}, {L"Gone", 0}, {L"Kept", 2}},
         {{L"Kept (mail.exe)", 2, 200}}},
        {"the window manager's ghost of a hung window goes; the window itself and other ghosts stay",
         {{L"Report (Not Responding)", 10, L"Ghost"}, {L"Report", 1}, {L"Manager", 10}, {L"Own ghost", 2, L"Ghost"}},
         {{L"Report (edit.exe)", 1, 100}, {L"Manager (dwm.exe)", 10, 10}, {L"Own ghost (mail.exe)", 2, 200}}},
        {"a store app's frame is the app inside it; an empty frame goes",
         {{L"Calculator", 20, L"ApplicationFrameWindow", 3},
          {L"Leftover", 20, L"ApplicationFrameWindow", 0},
          {L"Other window", 20, L"Plain"}},
         {{L"Calculator (calc.exe)", 3, 300}, {L"Other window (ApplicationFrameHost.exe)", 20, 20}}},
        {"a minimised store app's window listed by itself beside its frame: listed once",
         {{L"Calculator", 20, L"ApplicationFrameWindow", 3}, {L"Calculator", 3, L"Windows.UI.Core.CoreWindow"}},
         {{L"Calculator (calc.exe)", 3, 300}}},
        {"class and file names compare case aside",
         {{L"Stuck", 11, L"GHOST"}, {L"Calc", 21, L"applicationframewindow", 3}},
         {{L"Calc (calc.exe)", 3, 300}}},
        {"no windows", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktop desktop;
        desktop.windows = c.windows;
        desktop.systemList = {{1, kEdit},
                              {2, kMail},
                              {3, kCalculator},
                              {10, kWindowManager},
                              {20, kFrameHost},
                              {11, {L"c:\\windows\\system32\\DWM.EXE", 11}},
                              {21, {L"APPLICATIONFRAMEHOST.EXE", 21}}};
        const core::Listing listing = core::ReadProgramList(desktop, desktop);
        EXPECT_EQ(c.entries, Entries(listing.entries));
        EXPECT_TRUE(listing.complete);
        EXPECT_TRUE(desktop.asked.empty()) << "the system's list had every process";
    }
}

// Only windows of the two programs that show others' windows are asked what
// they are: asking every window costs as much again as reading its title.
TEST(ProgramList, AsksOnlyTheWindowHostsWindowsWhatTheyAre)
{
    FakeDesktop desktop;
    desktop.windows = {{L"Report", 1}, {L"Stuck", 10, L"Ghost"}, {L"Frame", 20, L"ApplicationFrameWindow", 3}};
    desktop.systemList = {{1, kEdit}, {3, kCalculator}, {10, kWindowManager}, {20, kFrameHost}};
    core::ReadProgramList(desktop, desktop);
    EXPECT_EQ((std::vector<ProcessId>{10, 20}), desktop.detailsAskedFor);
    EXPECT_TRUE(desktop.detailsAsked.empty());
}

// What the system's one list lacks, each process tells by itself, once; a
// process gone between the listing and the asking reads as "title ()".
TEST(ProgramList, AsksEachProcessTheSystemsListLacksOnceAndShowsEmptyParenthesesWhereNothingIsKnown)
{
    struct Case {
        const char* what;
        ProcessTable systemList;
        std::map<ProcessId, ProcessFacts> oneByOne;
        std::vector<Entry> entries;
        std::vector<ProcessId> asked;
        std::vector<WindowId> detailsAsked;
    } cases[] = {
        {"no list at all",
         {},
         {{1, kEdit}, {2, kMail}, {20, kFrameHost}, {3, kCalculator}},
         {{L"A (edit.exe)", 1, 100},
          {L"B (edit.exe)", 1, 100},
          {L"C (mail.exe)", 2, 200},
          {L"Calc (calc.exe)", 3, 300}},
         {1, 2, 20, 3},
         {4}},
        {"a list without one process",
         {{1, kEdit}, {20, kFrameHost}, {3, kCalculator}},
         {{2, kMail}},
         {{L"A (edit.exe)", 1, 100},
          {L"B (edit.exe)", 1, 100},
          {L"C (mail.exe)", 2, 200},
          {L"Calc (calc.exe)", 3, 300}},
         {2},
         {}},
        {"a process gone before it was asked",
         {{1, kEdit}, {20, kFrameHost}, {3, kCalculator}},
         {},
         {{L"A (edit.exe)", 1, 100},
          {L"B (edit.exe)", 1, 100},
          {L"C ()", 2, std::nullopt},
          {L"Calc (calc.exe)", 3, 300}},
         {2},
         {}},
        {"an app inside a frame that the list lacks",
         {{1, kEdit}, {2, kMail}, {20, kFrameHost}},
         {{3, kCalculator}},
         {{L"A (edit.exe)", 1, 100},
          {L"B (edit.exe)", 1, 100},
          {L"C (mail.exe)", 2, 200},
          {L"Calc (calc.exe)", 3, 300}},
         {3},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktop desktop;
        desktop.windows = {{L"A", 1}, {L"B", 1}, {L"C", 2}, {L"Calc", 20, L"ApplicationFrameWindow", 3}};
        desktop.systemList = c.systemList;
        desktop.askedOneByOne = c.oneByOne;
        EXPECT_EQ(c.entries, Entries(core::ReadProgramList(desktop, desktop).entries));
        EXPECT_EQ(c.asked, desktop.asked);
        EXPECT_EQ(c.detailsAsked, desktop.detailsAsked) << "a window host known only once asked by itself";
    }
}

TEST(ProgramList, AFailedEnumerationKeepsTheEntriesSoFarAndSaysSo)
{
    FakeDesktop desktop;
    desktop.windows = {{L"First", 1}, {L"Second", 2}};
    desktop.complete = false;
    desktop.systemList = {{1, kEdit}, {2, kMail}};
    const core::Listing listing = core::ReadProgramList(desktop, desktop);
    EXPECT_FALSE(listing.complete);
    EXPECT_EQ((std::vector<Entry>{{L"First (edit.exe)", 1, 100}, {L"Second (mail.exe)", 2, 200}}),
              Entries(listing.entries));
}

// A reused id is another program: the entry carries the creation time of
// the process behind the id now, whatever an earlier list had.
TEST(ProgramList, AReusedIdCarriesTheNewProcesssCreationTime)
{
    FakeDesktop desktop;
    desktop.windows = {{L"Report", 1}};
    desktop.systemList = {{1, kEdit}};
    const auto before = core::ReadProgramList(desktop, desktop).entries;
    desktop.systemList = {{1, {L"C:\\Tools\\other.exe", 999}}};
    const auto after = core::ReadProgramList(desktop, desktop).entries;
    ASSERT_EQ(1u, before.size());
    ASSERT_EQ(1u, after.size());
    EXPECT_FALSE(core::SameProcess(before[0].process, after[0].process));
    EXPECT_EQ(L"Report (other.exe)", after[0].text);
}

TEST(ProcessIdentity, TheListedCreationTimeMustMatchWhereTheListKnewOne)
{
    using core::ProcessIdentity;
    struct Case {
        ProcessIdentity listed, now;
        bool same;
    } cases[] = {
        {{7, 100}, {7, 100}, true},
        {{7, 100}, {7, 101}, false},          // the id went to a newer process
        {{7, 100}, {7, std::nullopt}, false}, // can't be confirmed: not ours to end
        {{7, std::nullopt}, {7, 5}, true},    // nothing was known: the id alone decides
        {{7, std::nullopt}, {7, std::nullopt}, true},
        {{7, 100}, {8, 100}, false},
        {{7, std::nullopt}, {8, std::nullopt}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.same, core::SameProcess(c.listed, c.now))
            << c.listed.id << "@" << c.listed.creationTime.value_or(0) << " vs " << c.now.id << "@"
            << c.now.creationTime.value_or(0);
}

} // namespace
