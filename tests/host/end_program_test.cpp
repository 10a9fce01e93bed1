// What an attempt to end the chosen program comes to, and whether a
// program is refused before a countdown starts.
#include "core/countdown/end_program.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using countdown::EndOutcome;
using platform::EndResult;
using platform::EndStage;

std::string Name(EndOutcome outcome)
{
    switch (outcome) {
    case EndOutcome::Ended: return "Ended";
    case EndOutcome::Gone: return "Gone";
    case EndOutcome::Refused: return "Refused";
    case EndOutcome::Failed: return "Failed";
    }
    return "?";
}

TEST(EndDecision, WhatTheSystemSaidDecidesWhatTheUserIsTold)
{
    constexpr std::uint32_t kNotEnoughMemory = 8;
    struct Case {
        const char* what;
        EndResult result;
        EndOutcome outcome;
    } cases[] = {
        {"ended and gone within the wait", {EndStage::Ended}, EndOutcome::Ended},
        {"no snapshot: whether it runs can't be told", {EndStage::SnapshotFailed, kNotEnoughMemory},
         EndOutcome::Failed},
        {"not in the snapshot: it has exited", {EndStage::NotRunning}, EndOutcome::Gone},
        {"exited between the snapshot and the open", {EndStage::OpenFailed, platform::kInvalidParameter},
         EndOutcome::Gone},
        {"not ours to open", {EndStage::OpenFailed, platform::kAccessDenied}, EndOutcome::Refused},
        {"its id belongs to another program now", {EndStage::OtherProcess}, EndOutcome::Gone},
        {"refused, a driver or an anti-cheat took the right", {EndStage::TerminateFailed, platform::kAccessDenied},
         EndOutcome::Refused},
        {"refused because it had just exited, with whatever code",
         {EndStage::TerminateFailed, platform::kAccessDenied, true}, EndOutcome::Gone},
        {"still there after the wait", {EndStage::StillRunning}, EndOutcome::Refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Name(c.outcome), Name(countdown::DecideEnd(c.result))) << c.what;
}

TEST(EndDecision, OnlyAProgramThisUserMayNotEndIsRefusedAtTheStart)
{
    const platform::ProcessIdentity listed{42, 1000};
    struct Case {
        const char* what;
        platform::EndAccess access;
        platform::ProcessIdentity listed;
        bool refused;
    } cases[] = {
        {"ours to end", {0, true, 1000}, listed, false},
        {"access denied", {platform::kAccessDenied, true, 1000}, listed, true},
        {"access denied, not even readable", {platform::kAccessDenied, false, std::nullopt}, listed, true},
        {"access denied to a program that took its id", {platform::kAccessDenied, true, 1001}, listed, false},
        {"gone meanwhile", {platform::kInvalidParameter, false, std::nullopt}, listed, false},
        {"access denied, listed without a creation time", {platform::kAccessDenied, true, 1001},
         {42, std::nullopt}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.refused, countdown::EndRefused(c.listed, c.access)) << c.what;
}

TEST(EndIdentity, TheProcessOpenedAtTheEndIsTheChosenOneOnlyByWhatWasListed)
{
    struct Case {
        const char* what;
        platform::ProcessIdentity chosen;
        std::optional<std::uint64_t> createdNow;
        bool same;
    } cases[] = {
        {"the same creation time", {42, 1000}, 1000, true},
        {"another creation time: its id was reused", {42, 1000}, 1001, false},
        {"listed by its id alone", {42, std::nullopt}, 1000, true},
        {"listed by its id alone, unreadable now too", {42, std::nullopt}, std::nullopt, true},
        {"its creation time unreadable at the end", {42, 1000}, std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.same, platform::IsTheChosen(c.chosen, c.createdNow)) << c.what;
}

// ---- a console window's program

constexpr platform::ProcessId kShell = 10;   // the console's first process, its window's owner
constexpr platform::ProcessId kProgram = 20; // started in it
constexpr platform::ProcessId kOther = 30;   // started in it too
constexpr platform::ProcessId kSelf = 99;    // Halvetor, attached while it asks

std::vector<platform::ProcessId> Ids(const std::vector<platform::ProcessIdentity>& processes)
{
    std::vector<platform::ProcessId> ids;
    for (const auto& p : processes)
        ids.push_back(p.id);
    return ids;
}

TEST(ConsoleEnd, EveryProcessAttachedIsEndedTheProgramsBeforeTheShellNeverHalvetor)
{
    const platform::ProcessIdentity owner{kShell, 1000};
    using Ids = std::vector<platform::ProcessId>;
    struct Case {
        const char* what;
        std::optional<Ids> attached;
        Ids ended;
    } cases[] = {
        {"the console can't be asked: the owner alone", std::nullopt, {kShell}},
        {"newest first, as the console lists them", Ids{kSelf, kProgram, kShell}, {kProgram, kShell}},
        {"the owner listed first still goes last", Ids{kShell, kProgram, kSelf}, {kProgram, kShell}},
        {"two programs in it, in the console's order", Ids{kSelf, kOther, kProgram, kShell},
         {kOther, kProgram, kShell}},
        {"only the owner and Halvetor", Ids{kSelf, kShell}, {kShell}},
        {"the owner gone from it meanwhile", Ids{kSelf, kProgram}, {kProgram, kShell}},
        {"an id twice, or none", Ids{kProgram, 0, kProgram, kShell}, {kProgram, kShell}},
    };
    for (const auto& c : cases) {
        const auto ended = countdown::ProcessesToEnd(owner, c.attached, kSelf);
        EXPECT_EQ(c.ended, (::Ids(ended))) << c.what;
        // The owner keeps its listed identity; the others have their ids now.
        ASSERT_FALSE(ended.empty()) << c.what;
        EXPECT_EQ(owner.creationTime, ended.back().creationTime) << c.what;
        for (size_t i = 0; i + 1 < ended.size(); ++i)
            EXPECT_FALSE(ended[i].creationTime) << c.what;
    }
}

class ClassedWindows : public platform::WindowList {
public:
    platform::TitledWindows Titled(const std::vector<platform::ProcessId>&) override { return {}; }
    platform::WindowDetails Details(platform::WindowId) override { return {className, 0}; }
    std::wstring className;
};

class ListedConsoles : public platform::ConsoleList {
public:
    std::optional<std::vector<platform::ProcessId>> Attached(platform::WindowId window,
                                                             platform::ProcessId owner) override
    {
        asked.push_back({window, owner});
        return attached;
    }
    std::optional<std::vector<platform::ProcessId>> attached;
    std::vector<std::pair<platform::WindowId, platform::ProcessId>> asked;
};

// Each process ends as the test says; the ends are noted in turn.
class ScriptedEnds : public platform::ProcessList {
public:
    platform::ProcessTable Known() override { return {}; }
    platform::ProcessFacts Facts(platform::ProcessId) override { return {}; }
    platform::EndAccess Access(platform::ProcessId) override { return {}; }
    platform::EndResult End(const platform::ProcessIdentity& process) override
    {
        ended.push_back(process.id);
        const auto found = results.find(process.id);
        return found == results.end() ? platform::EndResult{EndStage::Ended} : found->second;
    }
    std::map<platform::ProcessId, platform::EndResult> results;
    std::vector<platform::ProcessId> ended;
};

TEST(ConsoleEnd, AConsoleWindowsEndEndsItsProcessesAndTellsWhatAnyOfThemCameTo)
{
    constexpr platform::WindowId kWindow = 0x1234;
    const programs::ProgramEntry chosen{L"Command Prompt - ping", L"Command Prompt - ping (cmd.exe)",
                                        {kShell, 1000}, kWindow};
    const std::vector<platform::ProcessId> attached{kSelf, kProgram, kShell};
    const EndResult gone{EndStage::NotRunning};
    const EndResult refused{EndStage::OpenFailed, platform::kAccessDenied};
    const EndResult failed{EndStage::SnapshotFailed, 8};
    using Ids = std::vector<platform::ProcessId>;
    struct Case {
        const char* what;
        std::wstring className;
        std::optional<Ids> attached;
        std::map<platform::ProcessId, EndResult> results;
        Ids ended;
        EndOutcome outcome;
    } cases[] = {
        {"a console window: the program in it and its shell", L"ConsoleWindowClass", attached, {},
         {kProgram, kShell}, EndOutcome::Ended},
        {"the class as Windows compares it, case aside", L"consolewindowclass", attached, {}, {kProgram, kShell},
         EndOutcome::Ended},
        {"no console window: its owner alone", L"Notepad", attached, {}, {kShell}, EndOutcome::Ended},
        {"a console that can't be asked: its owner alone", L"ConsoleWindowClass", std::nullopt, {}, {kShell},
         EndOutcome::Ended},
        {"the program in it gone already", L"ConsoleWindowClass", attached, {{kProgram, gone}},
         {kProgram, kShell}, EndOutcome::Ended},
        {"all gone", L"ConsoleWindowClass", attached, {{kProgram, gone}, {kShell, gone}}, {kProgram, kShell},
         EndOutcome::Gone},
        {"the program in it refused: told, the shell ended still", L"ConsoleWindowClass", attached,
         {{kProgram, refused}}, {kProgram, kShell}, EndOutcome::Refused},
        {"the shell refused", L"ConsoleWindowClass", attached, {{kShell, refused}}, {kProgram, kShell},
         EndOutcome::Refused},
        {"a failure beside a refusal is told", L"ConsoleWindowClass", attached,
         {{kProgram, refused}, {kShell, failed}}, {kProgram, kShell}, EndOutcome::Failed},
    };
    for (const auto& c : cases) {
        ClassedWindows windows;
        windows.className = c.className;
        ListedConsoles consoles;
        consoles.attached = c.attached;
        ScriptedEnds processes;
        processes.results = c.results;
        EXPECT_EQ(Name(c.outcome), Name(countdown::EndEntry({processes, windows, consoles}, chosen, kSelf)))
            << c.what;
        EXPECT_EQ(c.ended, processes.ended) << c.what;
        for (const auto& [window, owner] : consoles.asked) {
            EXPECT_EQ(kWindow, window) << c.what;
            EXPECT_EQ(kShell, owner) << c.what;
        }
    }
}

// Whether the warning may name the chosen program: it still runs, and its id
// went to no other program meanwhile.
TEST(EndDecision, TheChosenProgramStillRunsOnlyAsTheSameProcess)
{
    const platform::ProcessTable known{{42, {L"edit.exe", 1000}}, {43, {L"mail.exe", std::nullopt}}};
    struct Case {
        const char* what;
        platform::ProcessIdentity chosen;
        bool runs;
    } cases[] = {
        {"the same process", {42, 1000}, true},
        {"listed without a creation time", {42, std::nullopt}, true},
        {"its id taken by a later one", {42, 999}, false},
        {"its creation time unreadable now", {43, 1000}, false},
        {"gone", {44, 1000}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.runs, countdown::StillRuns(known, c.chosen)) << c.what;
}

} // namespace
