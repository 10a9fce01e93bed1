#include "kit/speed_report.h"

#include <cstdio>

#include "bench/figures.h"

namespace kit {

namespace {

std::string Format(const char* format, auto... values)
{
    char text[256];
    std::snprintf(text, sizeof(text), format, values...);
    return text;
}

std::string FigureLine(const char* name, const std::vector<double>& ms)
{
    if (ms.empty())
        return Format("    %-58s not measured", name);
    return Format("    %-58s %8.2f ms  (p10 %.2f, p90 %.2f; %zu time%s)", name, bench::Median(ms),
                  bench::Percentile(ms, 0.1), bench::Percentile(ms, 0.9), ms.size(), ms.size() == 1 ? "" : "s");
}

// The samples a round took of a figure timed perRound times a round.
std::vector<double> OfRound(const std::vector<double>& ms, size_t round, size_t perRound)
{
    if (perRound == 0 || ms.size() < (round + 1) * perRound)
        return {};
    const auto begin = ms.begin() + static_cast<std::ptrdiff_t>(round * perRound);
    return {begin, begin + static_cast<std::ptrdiff_t>(perRound)};
}

// A ratio of medians over the whole run, and the same ratio in each round
// for its spread; a round that lacks a figure is left out.
std::string RatioLine(const char* name, double whole, const std::vector<double>& rounds)
{
    if (!(whole > 0) || rounds.empty())
        return Format("    ratio %s: not measured", name);
    return Format("    ratio %s: %.2f  (rounds: p10 %.2f, p90 %.2f; %zu round%s)", name, whole,
                  bench::Percentile(rounds, 0.1), bench::Percentile(rounds, 0.9), rounds.size(),
                  rounds.size() == 1 ? "" : "s");
}

} // namespace

std::vector<std::string> SpeedLines(const SpeedSamples& s)
{
    const size_t perRound = s.perRound > 0 ? static_cast<size_t>(s.perRound) : 0;
    std::vector<std::string> lines{
        Format("%s: %d top-level windows, %d titled; Halvetor listed %ld entries; %zu round%s of %d refreshes "
               "each way and one start of each program",
               s.setting.c_str(), s.windows, s.titled, s.entries, s.start.size(), s.start.size() == 1 ? "" : "s",
               s.perRound),
        FigureLine("the floor: every window's title read from another process", s.floor),
        FigureLine("refresh by its command (WM_COMMAND sent)", s.command),
        FigureLine("refresh by a click on its picture (posted)", s.click),
        FigureLine("refresh by F5 (posted to the list)", s.key),
        FigureLine("refresh by its command, nothing changed", s.same),
        FigureLine("Halvetor's start until the full list shows", s.start),
        FigureLine("one-window program's start", s.one),
        FigureLine("one-window program's start with visual styles", s.styled),
    };
    const double floor = bench::Median(s.floor);

    const auto againstFloor = [&](const char* name, const std::vector<double>& refresh) {
        std::vector<double> rounds;
        for (size_t r = 0; r * perRound < refresh.size() && perRound; ++r) {
            const double f = bench::Median(OfRound(s.floor, r, perRound));
            const std::vector<double> mine = OfRound(refresh, r, perRound);
            if (f > 0 && !mine.empty())
                rounds.push_back(bench::Median(mine) / f);
        }
        lines.push_back(RatioLine(name, floor > 0 && !refresh.empty() ? bench::Median(refresh) / floor : 0, rounds));
    };
    againstFloor("refresh by its command/floor", s.command);
    againstFloor("refresh by a click/floor", s.click);
    againstFloor("refresh by F5/floor", s.key);
    againstFloor("refresh with nothing changed/floor", s.same);

    const auto againstStart = [&](const char* name, const std::vector<double>& baseline) {
        std::vector<double> rounds;
        for (size_t r = 0; r < s.start.size() && r < baseline.size(); ++r) {
            const double f = bench::Median(OfRound(s.floor, r, perRound));
            if (f > 0)
                rounds.push_back(s.start[r] / (baseline[r] + f));
        }
        const double whole = floor > 0 && !s.start.empty() && !baseline.empty()
                                 ? bench::Median(s.start) / (bench::Median(baseline) + floor)
                                 : 0;
        lines.push_back(RatioLine(name, whole, rounds));
    };
    againstStart("start with the full list/(one-window start + floor)", s.one);
    againstStart("start with the full list/(one-window start with visual styles + floor)", s.styled);
    return lines;
}

} // namespace kit
