// The kit's speed figures: medians, their spread, and ratios against the
// floor and against a one-window program's start, round by round.
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/speed_report.h"

namespace {

std::string LineWith(const std::vector<std::string>& lines, const std::string& text)
{
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(text) != l.npos; });
    return found == lines.end() ? "(no line with " + text + ")" : *found;
}

// Three rounds of two refreshes each way: the floor is 2 ms in the first
// rounds and 4 ms in the last, as when the machine got busier.
kit::SpeedSamples ThreeRounds()
{
    kit::SpeedSamples s;
    s.setting = "Among a crowd";
    s.windows = 646;
    s.titled = 441;
    s.entries = 443;
    s.perRound = 2;
    s.floor = {2, 2, 2, 2, 4, 4};
    s.command = {3, 3, 4, 4, 6, 6};
    s.click = {3, 3, 3, 3, 6, 6};
    s.key = {4, 4, 4, 4, 8, 8};
    s.same = {2, 2, 2, 2, 4, 4};
    s.start = {30, 40, 50};
    s.one = {8, 18, 16};
    s.styled = {13, 18, 21};
    return s;
}

TEST(KitSpeed, RatiosAreOfTheMediansWithTheirSpreadRoundByRound)
{
    const auto lines = kit::SpeedLines(ThreeRounds());
    const struct {
        const char* ratio;
        const char* line;
    } cases[] = {
        // Medians 4 against 2; rounds 1.5, 2, 1.5.
        {"refresh by its command/floor",
         "ratio refresh by its command/floor: 2.00  (rounds: p10 1.50, p90 2.00; 3 rounds)"},
        {"by a click/floor", "ratio refresh by a click/floor: 1.50  (rounds: p10 1.50, p90 1.50; 3 rounds)"},
        {"by F5/floor", "ratio refresh by F5/floor: 2.00  (rounds: p10 2.00, p90 2.00; 3 rounds)"},
        {"nothing changed/floor",
         "ratio refresh with nothing changed/floor: 1.00  (rounds: p10 1.00, p90 1.00; 3 rounds)"},
        // 40 against 16 + 2; rounds 30/(8+2), 40/(18+2), 50/(16+4).
        {"(one-window start + floor)",
         "ratio start with the full list/(one-window start + floor): 2.22  (rounds: p10 2.00, p90 3.00; 3 rounds)"},
        // 40 against 18 + 2; rounds 30/15, 40/20, 50/25.
        {"with visual styles + floor)", "ratio start with the full list/(one-window start with visual styles + floor): "
                                        "2.00  (rounds: p10 2.00, p90 2.00; 3 rounds)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ("    " + std::string(c.line), LineWith(lines, c.ratio));
}

TEST(KitSpeed, NamesTheWindowsMeasuredAmongAndEachFigureWithItsSpread)
{
    const auto lines = kit::SpeedLines(ThreeRounds());
    EXPECT_EQ("Among a crowd: 646 top-level windows, 441 titled; Halvetor listed 443 entries; 3 rounds of 2 refreshes "
              "each way and one start of each program",
              lines.front());
    EXPECT_NE(std::string::npos, LineWith(lines, "the floor").find("2.00 ms  (p10 2.00, p90 4.00; 6 times)"));
    EXPECT_NE(std::string::npos, LineWith(lines, "Halvetor's start").find("40.00 ms  (p10 30.00, p90 50.00; 3 times)"));
}

// A run cut short leaves figures empty or a round incomplete: each ratio
// then says so or counts the whole rounds only, never a division by nothing.
TEST(KitSpeed, AFigureNotMeasuredGivesNoRatio)
{
    kit::SpeedSamples s = ThreeRounds();
    s.floor.clear();
    s.one.clear();
    s.click.pop_back();
    for (const std::string& line : kit::SpeedLines(s)) {
        EXPECT_EQ(std::string::npos, line.find("inf")) << line;
        EXPECT_EQ(std::string::npos, line.find("nan")) << line;
    }
    const auto lines = kit::SpeedLines(s);
    EXPECT_EQ("    ratio refresh by F5/floor: not measured", LineWith(lines, "by F5/floor"));
    EXPECT_EQ("    ratio start with the full list/(one-window start + floor): not measured",
              LineWith(lines, "(one-window start + floor)"));

    s = ThreeRounds();
    s.click.pop_back();
    EXPECT_NE(std::string::npos, LineWith(kit::SpeedLines(s), "by a click/floor").find("2 rounds)"));
    s.click = {3, 3};
    EXPECT_NE(std::string::npos, LineWith(kit::SpeedLines(s), "by a click/floor").find("; 1 round)"));
}

} // namespace
