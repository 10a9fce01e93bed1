#pragma once
// What one test program's run says, boiled down for the kit's results: its
// GoogleTest summary, its failures in full and its skips with their reasons.
// No Windows header here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Lines of a test, from "[ RUN      ]" to its verdict.
using TestLines = std::vector<std::string>;

struct Digest {
    bool complete = false; // GoogleTest's closing summary is there
    int passed = 0, failed = 0, skipped = 0;
    std::vector<std::string> summary; // the closing summary, as printed
    std::vector<TestLines> failures;
    std::vector<TestLines> skips;
    TestLines unfinished;           // the test that was running when the output ended
    std::vector<std::string> stray; // output outside every test
    std::vector<std::string> tail;  // the output's last lines
};

Digest DigestOutput(std::string_view output);

struct ProgramRun {
    std::string build;                     // x64, x86
    std::string program;                   // e2e_driver.exe
    std::string startError;                // set when it could not be started
    std::optional<std::uint32_t> exitCode; // empty: did not end in time and was ended
    std::string output;
    int seconds = 0;
};

struct ProgramReport {
    int passed = 0, failed = 0, skipped = 0;
    std::vector<std::string> lines;
};

// A run that could not start, ended early, was ended or ended with another
// exit code than GoogleTest's counts one failure more.
ProgramReport Report(const ProgramRun& run);

} // namespace kit
