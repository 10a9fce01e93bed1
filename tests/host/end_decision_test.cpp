#include <gtest/gtest.h>

#include "countdown/end_decision.h"

using countdown::SameProcessInstance;

TEST(SameProcessInstance, ComparesCreationTimesWhenTheListKnewOne)
{
    struct Case {
        std::optional<std::uint64_t> listed, now;
        bool same;
    } cases[] = {
        {100, 100, true},
        {100, 101, false},           // the id went to a newer process
        {100, std::nullopt, false},  // can't be confirmed: not ours to end
        {std::nullopt, 5, true},     // nothing was known: the id alone decides
        {std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.same, SameProcessInstance(c.listed, c.now));
}
