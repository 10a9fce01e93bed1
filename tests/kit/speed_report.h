#pragma once
// The kit's account of Halvetor's speed on the machine it runs on: its
// refreshes and start, timed from another process, against the floor (that
// process reading every top-level window's title) and against a one-window
// program's start. No Windows header here.
#include <string>
#include <vector>

namespace kit {

// One setting's timings in milliseconds, in the order taken: the floor and
// each kind of refresh perRound times a round, each start once a round.
struct SpeedSamples {
    std::string setting; // "On the desktop as it is"
    int windows = 0;     // the top-level windows measured among
    int titled = 0;
    long entries = 0; // what Halvetor listed
    int perRound = 0;
    std::vector<double> floor, command, click, key, same;
    std::vector<double> start, one, styled;
};

// The setting's lines: each figure's median with its spread, then each
// ratio of medians with the spread of the same ratio round by round.
std::vector<std::string> SpeedLines(const SpeedSamples& samples);

} // namespace kit
