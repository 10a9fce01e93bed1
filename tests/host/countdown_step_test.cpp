#include "countdown/countdown_step.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using countdown::CountdownTick;
using countdown::kDayMs;
using platform::TimeOfDayMs;

struct TickCase {
    TimeOfDayMs start;
    TimeOfDayMs next;
    bool ended;
};

class CountdownTickTest : public testing::TestWithParam<TickCase> {};

TEST_P(CountdownTickTest, OneTick)
{
    const TickCase& c = GetParam();
    const auto result = CountdownTick(c.start);
    EXPECT_EQ(result.time, c.next);
    EXPECT_EQ(result.ended, c.ended);
}

INSTANTIATE_TEST_SUITE_P(Table, CountdownTickTest, testing::Values(
    TickCase{0, 86'399'000, false},           // midnight wraps to 23:59:59
    TickCase{500, 86'399'500, false},         // the fraction survives the wrap
    TickCase{1000, 0, true},
    TickCase{1999, 999, true},
    TickCase{2000, 1000, false},
    TickCase{kDayMs - 1, kDayMs - 1001, false},
    TickCase{kDayMs + 5000, 4000, false},     // out of range inputs are reduced first
    TickCase{-1, 86'398'999, false},
    TickCase{std::numeric_limits<std::int64_t>::min(), 60'423'192, false},
    TickCase{std::numeric_limits<std::int64_t>::max(), 25'974'807, false}));

struct EndCase {
    TimeOfDayMs start;
    int ticksToEnd;
};

class CountdownEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(CountdownEndTest, EndsOnExactlyTheExpectedTick)
{
    const EndCase& c = GetParam();
    TimeOfDayMs time = c.start;
    for (int tick = 1; tick <= c.ticksToEnd; ++tick) {
        const auto result = CountdownTick(time);
        ASSERT_GE(result.time, 0);
        ASSERT_LT(result.time, kDayMs);
        ASSERT_EQ(result.ended, tick == c.ticksToEnd) << "tick " << tick;
        time = result.time;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CountdownEndTest, testing::Values(
    EndCase{5'000, 5},
    EndCase{1'000, 1},
    EndCase{0, 86'400},       // a full day after the wrap
    EndCase{2'700, 2},        // a millisecond fraction still ends
    EndCase{500, 86'400},
    EndCase{86'399'999, 86'399}));

} // namespace
