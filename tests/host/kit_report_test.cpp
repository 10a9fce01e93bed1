// The test kit's account of one test program's run, from its output and how it ended.
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/test_report.h"

namespace {

const char kAllPassed[] = "Running main() from gtest_main.cc\r\n"
                          "[==========] Running 2 tests from 1 test suite.\r\n"
                          "[----------] 2 tests from Startup\r\n"
                          "[ RUN      ] Startup.One\r\n"
                          "[       OK ] Startup.One (3 ms)\r\n"
                          "[ RUN      ] Startup.Two\r\n"
                          "[       OK ] Startup.Two (1 ms)\r\n"
                          "[----------] 2 tests from Startup (4 ms total)\r\n"
                          "\r\n"
                          "[==========] 2 tests from 1 test suite ran. (5 ms total)\r\n"
                          "[  PASSED  ] 2 tests.\r\n";

const char kOneFailedOneSkipped[] = "[==========] Running 3 tests from 1 test suite.\n"
                                    "[ RUN      ] Keys.F5\n"
                                    "[       OK ] Keys.F5 (10 ms)\n"
                                    "[ RUN      ] Keys.F1\n"
                                    "display_test.cpp(210): Skipped\n"
                                    "registers a stand-in browser\n"
                                    "[  SKIPPED ] Keys.F1 (0 ms)\n"
                                    "[ RUN      ] Keys.Tab\n"
                                    "main_window_test.cpp(80): error: Value of: a\n"
                                    "  Actual: false\n"
                                    "Expected: true\n"
                                    "[  FAILED  ] Keys.Tab (7 ms)\n"
                                    "[==========] 3 tests from 1 test suite ran. (20 ms total)\n"
                                    "[  PASSED  ] 1 test.\n"
                                    "[  SKIPPED ] 1 test, listed below:\n"
                                    "[  SKIPPED ] Keys.F1\n"
                                    "[  FAILED  ] 1 test, listed below:\n"
                                    "[  FAILED  ] Keys.Tab\n"
                                    "\n"
                                    " 1 FAILED TEST\n";

const char kCrashedMidTest[] = "[==========] Running 2 tests from 1 test suite.\n"
                               "[ RUN      ] Countdown.First\n"
                               "[       OK ] Countdown.First (5 ms)\n"
                               "[ RUN      ] Countdown.Second\n"
                               "about to end\n";

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Shown(const std::vector<std::string>& lines)
{
    std::string all;
    for (const auto& line : lines)
        all += "\n  " + line;
    return all;
}

TEST(KitReport, CountsTestsAndGivesTheSummaryFailuresAndSkipsWithTheirReasons)
{
    struct Case {
        const char* what;
        const char* output;
        std::optional<std::uint32_t> exitCode;
        int passed, failed, skipped;
        std::vector<std::string> including; // lines the report holds
    } cases[] = {
        {"all passed",
         kAllPassed,
         0,
         2,
         0,
         0,
         {"== x64 startup_test.exe: 2 passed, 0 failed, 0 skipped (4 s)", "[  PASSED  ] 2 tests."}},
        {"a failure and a skip",
         kOneFailedOneSkipped,
         1,
         1,
         1,
         1,
         {"== x64 startup_test.exe: 1 passed, 1 failed, 1 skipped (4 s)", "-- failed:", "[ RUN      ] Keys.Tab",
          "main_window_test.cpp(80): error: Value of: a", "Expected: true", "[  FAILED  ] Keys.Tab (7 ms)",
          "-- skipped:", "registers a stand-in browser", " 1 FAILED TEST"}},
        {"a crash in a test",
         kCrashedMidTest,
         0xC0000005,
         1,
         1,
         0,
         {"The program ended with exit code 0xC0000005 before GoogleTest's summary.",
          "-- running when the program ended:", "[ RUN      ] Countdown.Second", "about to end"}},
        {"a crash after the summary",
         kAllPassed,
         0xC0000005,
         2,
         1,
         0,
         {"The program ended with exit code 0xC0000005 after its summary."}},
        {"no end in time",
         kCrashedMidTest,
         std::nullopt,
         1,
         1,
         0,
         {"The program did not end in time and was ended by the kit."}},
        {"an exit code but no summary, no test running",
         "[==========] Running 2 tests from 1 test suite.\n",
         3,
         0,
         1,
         0,
         {"-- the output's last lines:", "[==========] Running 2 tests from 1 test suite."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const kit::ProgramReport report = kit::Report({"x64", "startup_test.exe", "", c.exitCode, c.output, 4});
        EXPECT_EQ(c.passed, report.passed);
        EXPECT_EQ(c.failed, report.failed);
        EXPECT_EQ(c.skipped, report.skipped);
        for (const auto& line : c.including)
            EXPECT_TRUE(Has(report.lines, line)) << line << " missing from:" << Shown(report.lines);
    }
}

TEST(KitReport, APassingRunShowsNoTestsOutputBeyondItsSummary)
{
    const kit::ProgramReport report = kit::Report({"x86", "startup_test.exe", "", 0, kAllPassed, 1});
    EXPECT_FALSE(Has(report.lines, "[ RUN      ] Startup.One")) << Shown(report.lines);
    EXPECT_FALSE(Has(report.lines, "Running main() from gtest_main.cc")) << Shown(report.lines);
    EXPECT_EQ("== x86 startup_test.exe: 2 passed, 0 failed, 0 skipped (1 s)", report.lines.at(0));
}

TEST(KitReport, AProgramThatCouldNotStartIsOneFailure)
{
    const kit::ProgramReport report = kit::Report({"x64", "e2e_driver.exe", "error 193", std::nullopt, "", 0});
    EXPECT_EQ(0, report.passed);
    EXPECT_EQ(1, report.failed);
    EXPECT_EQ(std::vector<std::string>{"== x64 e2e_driver.exe: could not be started: error 193"}, report.lines);
}

} // namespace
