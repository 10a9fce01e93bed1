#include "core/countdown/deadline.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace core;
using core::kDayMs;
using core::TimeOfDayMs;

constexpr ClockTicks kStart = 123'456'789;

ClockTicks AfterMs(std::int64_t ms)
{
    return kStart + static_cast<ClockTicks>(ms) * kTicksPerMs;
}

TEST(Deadline, SpanCountsTheShownWholeSecondsAndMidnightAsAFullDay)
{
    struct Case {
        TimeOfDayMs shown, span;
    } cases[] = {
        {5'000, 5'000},
        {1'000, 1'000},
        {2'700, 2'000}, // the picker shows no fraction
        {0, kDayMs},    // 0:00:00 runs a full day
        {500, kDayMs},
        {kDayMs - 1, kDayMs - 1'000},
        {kDayMs + 5'000, 5'000}, // outside one day: brought into it
        {-1'000, kDayMs - 1'000},
        {std::numeric_limits<TimeOfDayMs>::min(), 60'424'000},
        {std::numeric_limits<TimeOfDayMs>::max(), 25'975'000},
    };
    for (const auto& c : cases) {
        const Deadline d = DeadlineFrom(kStart, c.shown);
        EXPECT_EQ(c.span, d.span) << c.shown;
        EXPECT_EQ(AfterMs(c.span), d.at) << c.shown;
    }
}

TEST(Deadline, RemainingIsRoundedUpAndZeroExactlyFromTheDeadlineOn)
{
    const Deadline d = DeadlineFrom(kStart, 5'000);
    struct Case {
        ClockTicks now;
        std::int64_t remaining;
    } cases[] = {
        {kStart, 5'000},
        {AfterMs(1'000) + 1, 4'000}, // a tenth of a microsecond past: still 4 s left, rounded up
        {AfterMs(4'999), 1},
        {AfterMs(5'000) - 1, 1}, // not reached yet
        {AfterMs(5'000), 0},
        {AfterMs(13'000), 0}, // late ticks: over, not negative
        {0, 5'000 + kStart / kTicksPerMs + 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.remaining, RemainingMs(d, c.now)) << c.now;
}

TEST(Deadline, ShowsTheNearestWholeSecondZeroOnlyAtTheDeadlineAndAFullDayAsMidnight)
{
    struct Case {
        std::int64_t remaining;
        TimeOfDayMs shown;
    } cases[] = {
        {5'000, 5'000},
        {4'501, 5'000},
        {4'500, 5'000},
        {4'499, 4'000},
        {999, 1'000},
        {499, 1'000},
        {1, 1'000},
        {0, 0},
        {-20, 0},
        {kDayMs, 0},
        {kDayMs - 1'000, kDayMs - 1'000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, ShownTime(c.remaining)) << c.remaining;
}

// Ticks fall on the deadline's whole seconds however late or early the one
// before came, so the shown seconds never drift; the last falls on the deadline.
TEST(Deadline, TheNextTickFallsOnTheDeadlinesNextWholeSecond)
{
    struct Case {
        std::int64_t remaining;
        std::uint32_t next;
    } cases[] = {
        {60'000, 1'000}, {59'984, 984},  // a tick 16 ms late: the next one makes it up
        {60'010, 1'010},                 // 10 ms early: not a second tick for the same second
        {1'500, 500},    {1'499, 1'499}, // the last second: to the deadline
        {1'000, 1'000},  {999, 999},     {37, 37}, {1, 1}, {0, 0}, {kDayMs, 1'000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.next, NextTickMs(c.remaining)) << c.remaining;
}

// Ticks late by any amount: each shows the time left, and the first tick at
// or past the deadline is the end, not a second per tick.
TEST(Deadline, LateTicksNeitherMoveTheEndNorShowAWrongTime)
{
    const Deadline d = DeadlineFrom(kStart, 8'000);
    struct Tick {
        std::int64_t atMs;
        TimeOfDayMs shown;
        bool over;
    } ticks[] = {
        {1'003, 7'000, false}, {6'200, 2'000, false}, // five seconds held back
        {7'004, 1'000, false}, {7'999, 1'000, false}, // a millisecond left still shows a second
        {8'000, 0, true},
    };
    for (const auto& t : ticks) {
        const auto remaining = RemainingMs(d, AfterMs(t.atMs));
        EXPECT_EQ(t.shown, ShownTime(remaining)) << t.atMs;
        EXPECT_EQ(t.over, remaining == 0) << t.atMs;
    }
}

TEST(Deadline, ProgressIsTheElapsedPartOfTheSpanAndFlashingTheLastTenSeconds)
{
    const Deadline minute = DeadlineFrom(kStart, 60'000);
    const Deadline day = DeadlineFrom(kStart, 0);
    struct Case {
        Deadline d;
        std::int64_t remaining;
        std::uint64_t completed, total;
        bool flash;
    } cases[] = {
        {minute, 60'000, 0, 60'000, false},
        {minute, 45'000, 15'000, 60'000, false},
        {minute, 10'001, 49'999, 60'000, false},
        {minute, 10'000, 50'000, 60'000, true},
        {minute, 1, 59'999, 60'000, true},
        {minute, 0, 60'000, 60'000, false},
        {day, kDayMs, 0, static_cast<std::uint64_t>(kDayMs), false},
        {minute, 90'000, 0, 60'000, false}, // never below nothing
    };
    for (const auto& c : cases) {
        const Progress p = ProgressAt(c.d, c.remaining);
        EXPECT_EQ(c.completed, p.completed) << c.remaining;
        EXPECT_EQ(c.total, p.total) << c.remaining;
        EXPECT_EQ(c.flash, InLastSeconds(c.remaining)) << c.remaining;
    }
}

} // namespace
