// What an attempt to end the chosen program comes to, and whether a
// program is refused before a countdown starts.
#include "core/countdown/end_program.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using core::EndOutcome;
using core::EndResult;
using core::EndStage;

TEST(EndDecision, WhatTheSystemSaidDecidesWhatTheUserIsTold)
{
    constexpr std::uint32_t kNotEnoughMemory = 8;
    struct Case {
        const char* what;
        EndResult result;
        EndOutcome outcome;
    } cases[] = {
        {"ended and gone within the wait", {EndStage::Ended}, EndOutcome::Ended},
        {"no snapshot: whether it runs can't be told",
         {EndStage::SnapshotFailed, kNotEnoughMemory},
         EndOutcome::Failed},
        {"not in the snapshot: it has exited", {EndStage::NotRunning}, EndOutcome::Gone},
        {"exited between the snapshot and the open", {EndStage::OpenFailed, core::kInvalidParameter}, EndOutcome::Gone},
        {"not ours to open", {EndStage::OpenFailed, core::kAccessDenied}, EndOutcome::Refused},
        {"its id belongs to another program now", {EndStage::OtherProcess}, EndOutcome::Gone},
        {"refused, a driver or an anti-cheat took the right",
         {EndStage::TerminateFailed, core::kAccessDenied},
         EndOutcome::Refused},
        {"refused because it had just exited, with whatever code",
         {EndStage::TerminateFailed, core::kAccessDenied, true},
         EndOutcome::Gone},
        {"still there after the wait", {EndStage::StillRunning}, EndOutcome::Refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.outcome, core::DecideEnd(c.result)) << c.what;
}

TEST(EndDecision, OnlyAProgramThisUserMayNotEndIsRefusedAtTheStart)
{
    const core::ProcessIdentity listed{42, 1000};
    struct Case {
        const char* what;
        core::EndAccess access;
        core::ProcessIdentity listed;
        bool refused;
    } cases[] = {
        {"ours to end", {0, true, 1000}, listed, false},
        {"access denied", {core::kAccessDenied, true, 1000}, listed, true},
        {"access denied, not even readable", {core::kAccessDenied, false, std::nullopt}, listed, true},
        {"access denied to a program that took its id", {core::kAccessDenied, true, 1001}, listed, false},
        {"gone meanwhile", {core::kInvalidParameter, false, std::nullopt}, listed, false},
        {"access denied, listed without a creation time", {core::kAccessDenied, true, 1001}, {42, std::nullopt}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.refused, core::EndRefused(c.listed, c.access)) << c.what;
}

TEST(EndIdentity, TheProcessOpenedAtTheEndIsTheChosenOneOnlyByWhatWasListed)
{
    struct Case {
        const char* what;
        core::ProcessIdentity chosen;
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
        EXPECT_EQ(c.same, core::IsTheChosen(c.chosen, c.createdNow)) << c.what;
}

} // namespace
