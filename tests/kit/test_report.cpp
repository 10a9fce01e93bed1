#include "kit/test_report.h"

#include <cstdio>
#include <cstdlib>

namespace kit {

namespace {

constexpr size_t kTailLines = 40;

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The count that opens a summary line: "[  PASSED  ] 12 tests." gives 12.
int CountAfter(std::string_view line, std::string_view marker)
{
    return std::atoi(std::string(line.substr(marker.size())).c_str());
}

std::vector<std::string> Lines(std::string_view output)
{
    std::vector<std::string> lines;
    while (!output.empty()) {
        const size_t end = output.find('\n');
        std::string_view line = output.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        output.remove_prefix(end + 1);
    }
    return lines;
}

std::string Hex(std::uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(code));
    return text;
}

} // namespace

Digest DigestOutput(std::string_view output)
{
    constexpr std::string_view kRun = "[ RUN      ] ", kOk = "[       OK ] ", kFailed = "[  FAILED  ] ",
                               kSkipped = "[  SKIPPED ] ", kPassed = "[  PASSED  ] ", kRan = "[==========] ";
    Digest digest;
    const std::vector<std::string> lines = Lines(output);
    bool inTest = false, inSummary = false;
    TestLines current;
    for (const std::string& line : lines) {
        if (inSummary) {
            digest.summary.push_back(line);
            if (StartsWith(line, kPassed))
                digest.passed = CountAfter(line, kPassed);
            else if (StartsWith(line, kFailed) && line.find(" listed below:") != std::string::npos)
                digest.failed = CountAfter(line, kFailed);
            else if (StartsWith(line, kSkipped) && line.find(" listed below:") != std::string::npos)
                digest.skipped = CountAfter(line, kSkipped);
            continue;
        }
        if (StartsWith(line, kRun)) {
            current = {line};
            inTest = true;
        } else if (inTest && (StartsWith(line, kOk) || StartsWith(line, kFailed) || StartsWith(line, kSkipped))) {
            current.push_back(line);
            if (StartsWith(line, kFailed))
                digest.failures.push_back(current);
            else if (StartsWith(line, kSkipped))
                digest.skips.push_back(current);
            else
                ++digest.passed;
            inTest = false;
        } else if (inTest) {
            current.push_back(line);
        } else if (StartsWith(line, kRan) && line.find(" ran.") != std::string::npos) {
            inSummary = true;
            digest.summary.push_back(line);
            digest.passed = 0;
        } else if (!line.empty() && line[0] != '[' && !StartsWith(line, "Running main()")
                   && !StartsWith(line, "Note: Google Test filter")) {
            digest.stray.push_back(line);
        }
    }
    if (inTest)
        digest.unfinished = current;
    digest.complete = inSummary;
    if (!digest.complete) {
        digest.failed = static_cast<int>(digest.failures.size());
        digest.skipped = static_cast<int>(digest.skips.size());
    }
    const size_t from = lines.size() > kTailLines ? lines.size() - kTailLines : 0;
    digest.tail.assign(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end());
    return digest;
}

ProgramReport Report(const ProgramRun& run)
{
    ProgramReport report;
    auto& out = report.lines;
    const std::string name = run.build + " " + run.program;
    if (!run.startError.empty()) {
        report.failed = 1;
        out.push_back("== " + name + ": could not be started: " + run.startError);
        return report;
    }
    const Digest digest = DigestOutput(run.output);
    report.passed = digest.passed;
    report.failed = digest.failed;
    report.skipped = digest.skipped;

    std::string trouble;
    if (!run.exitCode)
        trouble = "did not end in time and was ended by the kit";
    else if (!digest.complete)
        trouble = "ended with exit code " + Hex(*run.exitCode) + " before GoogleTest's summary";
    else if (*run.exitCode != 0 && digest.failed == 0)
        trouble = "ended with exit code " + Hex(*run.exitCode) + " after its summary";
    if (!trouble.empty())
        ++report.failed;

    out.push_back("== " + name + ": " + std::to_string(report.passed) + " passed, " + std::to_string(report.failed)
                  + " failed, " + std::to_string(report.skipped) + " skipped (" + std::to_string(run.seconds) + " s)");
    if (!trouble.empty())
        out.push_back("The program " + trouble + ".");
    out.insert(out.end(), digest.summary.begin(), digest.summary.end());
    for (const TestLines& failure : digest.failures) {
        out.push_back("-- failed:");
        out.insert(out.end(), failure.begin(), failure.end());
    }
    if (!digest.unfinished.empty()) {
        out.push_back("-- running when the program ended:");
        out.insert(out.end(), digest.unfinished.begin(), digest.unfinished.end());
    }
    for (const TestLines& skip : digest.skips) {
        out.push_back("-- skipped:");
        out.insert(out.end(), skip.begin(), skip.end());
    }
    if (report.failed > 0 && !digest.stray.empty()) {
        out.push_back("-- output outside the tests:");
        out.insert(out.end(), digest.stray.begin(), digest.stray.end());
    }
    if (!digest.complete && digest.unfinished.empty()) {
        out.push_back("-- the output's last lines:");
        out.insert(out.end(), digest.tail.begin(), digest.tail.end());
    }
    return report;
}

} // namespace kit
