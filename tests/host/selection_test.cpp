#include "programs/selection.h"

#include <gtest/gtest.h>

namespace {

using programs::ChooseAfterRebuild;
using programs::ProgramEntry;
using programs::ProgramList;

ProgramEntry Entry(const wchar_t* title, std::uint32_t id, std::optional<std::uint64_t> created)
{
    return {title, std::wstring(title) + L" (x.exe)", id, created};
}

TEST(ChooseAfterRebuild, KeepsTheChosenProgramWhereverItMoved)
{
    const ProgramEntry report = Entry(L"Report", 40, 900);
    const ProgramList after = {
        Entry(L"New window", 77, 5),
        Entry(L"Report", 40, 901),   // the id went to a newer process
        Entry(L"Report", 41, 900),   // same title, another process
        Entry(L"Toolbox", 40, 900),  // another window of the chosen process
        Entry(L"Report", 40, 900),
        Entry(L"Report", 40, 900),   // the first of two alike wins
    };
    struct Case {
        const char* what;
        std::optional<ProgramEntry> before;
        ProgramList after;
        int chosen;
    } cases[] = {
        {"same title and process instance", report, after, 4},
        {"the title is gone: the process's first entry", report, ProgramList(after.begin(), after.begin() + 4), 3},
        {"the process is gone", report, ProgramList(after.begin(), after.begin() + 3), 0},
        {"nothing chosen before", std::nullopt, after, 0},
        {"an empty list", report, {}, 0},
        {"creation time unknown both times", Entry(L"Plain", 9, std::nullopt),
         {Entry(L"Plain", 9, 1), Entry(L"Plain", 9, std::nullopt)}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.chosen, ChooseAfterRebuild(c.before, c.after)) << c.what;
}

} // namespace
