// A console's process list is read whole, however many programs run in it
// and however it grows while it is read.
#include "core/console_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

using core::ProcessId;

// A console as GetConsoleProcessList answers: the count always, the ids only
// when they fit; it may gain programs between two calls.
struct GrowingConsole {
    std::vector<std::size_t> sizes; // the console's size at each call, the last one from then on
    std::size_t calls = 0;
    std::uint32_t operator()(ProcessId* ids, std::uint32_t room)
    {
        const std::size_t size = sizes[std::min(calls++, sizes.size() - 1)];
        if (size <= room)
            for (std::size_t i = 0; i < size; ++i)
                ids[i] = static_cast<ProcessId>(100 + i);
        return static_cast<std::uint32_t>(size);
    }
};

std::vector<ProcessId> Ids(std::size_t count)
{
    std::vector<ProcessId> ids(count);
    std::iota(ids.begin(), ids.end(), ProcessId{100});
    return ids;
}

TEST(ConsoleProcessList, IsReadWholeHoweverManyRunInItAndWhileItGrows)
{
    struct Case {
        const char* what;
        std::vector<std::size_t> sizes;
        std::size_t whole;
    } cases[] = {
        {"a shell and a program", {2}, 2},
        {"as many as the first buffer takes", {16}, 16},
        {"more than the first buffer takes", {17}, 17},
        {"a crowd of programs", {40}, 40},
        {"grown while it was asked again", {20, 40}, 40},
        {"grown twice", {20, 30, 45}, 45},
        {"none: the call failed", {0}, 0},
    };
    for (const auto& c : cases) {
        GrowingConsole console{c.sizes};
        EXPECT_EQ(Ids(c.whole), core::WholeProcessList(std::ref(console))) << c.what;
    }
}

} // namespace
