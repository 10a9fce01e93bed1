#include "core/time_text.h"

#include "core/error.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using core::FormatTimeText;
using core::ParseTimeText;
using core::PickerFormatString;
using core::TimeFormatSettings;
using core::TimeOfDayMs;

constexpr TimeOfDayMs kHour = 3'600'000;
constexpr TimeOfDayMs kMinute = 60'000;
constexpr TimeOfDayMs kSecond = 1'000;

TimeFormatSettings Plain()
{
    return {.separator = L":", .decimalSeparator = L"."};
}

TimeFormatSettings LeadingZero()
{
    return {.leadingZero = true, .separator = L":", .decimalSeparator = L"."};
}

TimeFormatSettings TwelveHour()
{
    return {.twelveHour = true, .amText = L"AM", .pmText = L"PM", .separator = L":", .decimalSeparator = L"."};
}

TimeFormatSettings PrefixMarker()
{
    return {.leadingZero = true,
            .twelveHour = true,
            .markerPrefix = true,
            .amText = L"\u5348\u524D",
            .pmText = L"\u5348\u5F8C",
            .separator = L":"};
}

TimeFormatSettings Dotted()
{
    return {.separator = L".", .decimalSeparator = L","};
}

// Nothing set: every text falls back to its default.
TimeFormatSettings NoTexts()
{
    return {.twelveHour = true};
}

TimeFormatSettings Greek()
{
    return {.twelveHour = true,
            .amText = L"\u03C0\u03BC",
            .pmText = L"\u03BC\u03BC",
            .separator = L":",
            .decimalSeparator = L","};
}

struct LocaleCase {
    const char* name;
    TimeFormatSettings settings;
    std::wstring oneMinute; // 0:01:00
    std::wstring afternoon; // 13:05:09
    std::wstring picker;    // a countdown: hours 0-23, never a clock's AM/PM
};

const std::vector<LocaleCase> kLocales = {
    {"Plain", Plain(), L"0:01:00", L"13:05:09", L"H':'mm':'ss"},
    {"LeadingZero", LeadingZero(), L"00:01:00", L"13:05:09", L"HH':'mm':'ss"},
    {"TwelveHour", TwelveHour(), L"12:01:00 AM", L"1:05:09 PM", L"H':'mm':'ss"},
    {"PrefixMarker", PrefixMarker(), L"\u5348\u524D 12:01:00", L"\u5348\u5F8C 01:05:09", L"HH':'mm':'ss"},
    {"Dotted", Dotted(), L"0.01.00", L"13.05.09", L"H'.'mm'.'ss"},
    {"NoTexts", NoTexts(), L"12:01:00 am", L"1:05:09 pm", L"H':'mm':'ss"},
    {"Greek", Greek(), L"12:01:00 \u03C0\u03BC", L"1:05:09 \u03BC\u03BC", L"H':'mm':'ss"},
};

class LocaleTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTest, FormatsAndParsesItsOwnText)
{
    const LocaleCase& c = GetParam();
    const TimeOfDayMs afternoon = 13 * kHour + 5 * kMinute + 9 * kSecond;
    EXPECT_EQ(FormatTimeText(kMinute, c.settings), c.oneMinute);
    EXPECT_EQ(FormatTimeText(afternoon + 999, c.settings), c.afternoon);
    EXPECT_EQ(ParseTimeText(c.oneMinute, c.settings), kMinute);
    EXPECT_EQ(ParseTimeText(c.afternoon, c.settings), afternoon);
}

TEST_P(LocaleTest, PickerFormat)
{
    EXPECT_EQ(PickerFormatString(GetParam().settings), GetParam().picker);
}

TEST_P(LocaleTest, RoundTripKeepsWholeSeconds)
{
    const TimeFormatSettings& settings = GetParam().settings;
    for (const TimeOfDayMs t : {TimeOfDayMs{0}, 999 * TimeOfDayMs{1}, 5 * kSecond + 999, 9 * kHour + 59 * kMinute,
                                11 * kHour + 59 * kMinute + 59 * kSecond, 12 * kHour, 12 * kHour + kSecond,
                                23 * kHour + 59 * kMinute + 59 * kSecond + 999}) {
        const std::wstring text = FormatTimeText(t, settings);
        EXPECT_EQ(ParseTimeText(text, settings), t - t % kSecond) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LocaleTest, testing::ValuesIn(kLocales),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PickerFormatString, DoublesAQuoteInTheSeparator)
{
    EXPECT_EQ(PickerFormatString({.separator = L"'"}), L"H''''mm''''ss");
}

struct ParseCase {
    TimeFormatSettings settings;
    std::wstring text;
    TimeOfDayMs expected;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.text);
}

class ParseAcceptTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseAcceptTest, Reads)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(ParseTimeText(c.text, c.settings), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseAcceptTest,
    testing::Values(ParseCase{Plain(), L"1:00", kHour}, ParseCase{Plain(), L"1", kHour},
                    ParseCase{Plain(), L"  1:02:03  ", kHour + 2 * kMinute + 3 * kSecond},
                    ParseCase{Plain(), L"01:002:0003", kHour + 2 * kMinute + 3 * kSecond},
                    ParseCase{Plain(), L"23:59:59", 24 * kHour - kSecond}, ParseCase{Plain(), L"0:00:00.500", 500},
                    ParseCase{Plain(), L"0:00:00.5", 5}, // the digits count milliseconds
                    ParseCase{Plain(), L"0:00:01.999", 1999}, ParseCase{Plain(), L"12 AM", 0},
                    ParseCase{Plain(), L"12:30 am", 30 * kMinute}, ParseCase{Plain(), L"12 PM", 12 * kHour},
                    ParseCase{Plain(), L"11:59:59 pM", 24 * kHour - kSecond},
                    ParseCase{Plain(), L"pm 1:00", 13 * kHour}, ParseCase{Plain(), L"Am1", kHour},
                    ParseCase{Plain(), L"1pm", 13 * kHour}, ParseCase{Plain(), L"1:00:00.250 PM", 13 * kHour + 250},
                    ParseCase{Greek(), L"1:00 \u039C\u039C", 13 * kHour}, // capitals of the locale's text
                    ParseCase{Greek(), L"\u03C0\u03BC 12", 0},
                    ParseCase{Greek(), L"1:00 PM", 13 * kHour}, // "AM"/"PM" are always understood
                    ParseCase{Greek(), L"0:00:02,5", 2005}, ParseCase{PrefixMarker(), L"\u5348\u5F8C3:00", 15 * kHour},
                    ParseCase{PrefixMarker(), L"3:00 \u5348\u5F8C", 15 * kHour},
                    ParseCase{Dotted(), L"1.02.03,040", kHour + 2 * kMinute + 3 * kSecond + 40},
                    ParseCase{{.separator = L"h", .decimalSeparator = L"."}, L"7h30", 7 * kHour + 30 * kMinute},
                    ParseCase{{.twelveHour = true, .amText = L"a.m.", .pmText = L"p.m.", .separator = L"."},
                              L"1.00.00 p.m.",
                              13 * kHour})); // a marker starting with the decimal separator

struct RejectCase {
    TimeFormatSettings settings;
    std::wstring text;
};

void PrintTo(const RejectCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.text);
}

class ParseRejectTest : public testing::TestWithParam<RejectCase> {};

TEST_P(ParseRejectTest, ThrowsTheStandardMessage)
{
    const RejectCase& c = GetParam();
    std::wstring message = L"(accepted)";
    try {
        ParseTimeText(c.text, c.settings);
    } catch (const core::Error& e) {
        message = e.message();
    }
    EXPECT_EQ(message, L"'" + c.text + L"' is not a valid time");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseRejectTest,
    testing::Values(RejectCase{Plain(), L""}, RejectCase{Plain(), L"   "}, RejectCase{Plain(), L"PM"},
                    RejectCase{Plain(), L"24:00:00"}, RejectCase{Plain(), L"1:60"}, RejectCase{Plain(), L"1:00:60"},
                    RejectCase{Plain(), L"1:00:00.1000"}, RejectCase{Plain(), L"1:00:00x"},
                    RejectCase{Plain(), L"1:00:00:00"}, RejectCase{Plain(), L"1:"}, RejectCase{Plain(), L"1::00"},
                    RejectCase{Plain(), L":00"}, RejectCase{Plain(), L"1 :00"}, RejectCase{Plain(), L"1:00."},
                    RejectCase{Plain(), L"1.00"}, // a fraction only after the seconds
                    RejectCase{Plain(), L"-1"}, RejectCase{Plain(), L"+1"},
                    RejectCase{Plain(), L"\t1"},    // only spaces are blanks
                    RejectCase{Plain(), L"\uFF11"}, // a fullwidth digit is not a digit here
                    RejectCase{Plain(), L"13 PM"}, RejectCase{Plain(), L"0 PM"}, RejectCase{Plain(), L"0:30 AM"},
                    RejectCase{Plain(), L"AM 1:00 PM"}, RejectCase{Plain(), L"1 PM PM"}, RejectCase{Plain(), L"1 A"},
                    RejectCase{Plain(), L"18446744073709551617"}, // wraps to 1 in 64 bits
                    RejectCase{Plain(), L"0:00:00.18446744073709551617"},
                    RejectCase{Dotted(), L"1:00"},        // only the locale's separator
                    RejectCase{Dotted(), L"1.00.00.500"}, // nor its decimal separator
                    RejectCase{PrefixMarker(), L"\u5348\u5F8C 13:00"}));

} // namespace

namespace {

// The user changed the region's time separator after a countdown was stored:
// the text still reads, with the separator it was written with.
TEST(ParseStoredTimeText, ReadsTextWrittenUnderAnotherSeparator)
{
    const TimeFormatSettings dashed{.separator = L"-", .decimalSeparator = L","};
    struct Case {
        TimeFormatSettings settings;
        std::wstring stored;
        std::optional<TimeOfDayMs> read; // none: the locale's own failure
    } cases[] = {
        {Plain(), L"0:02:30", 2 * kMinute + 30 * kSecond},
        {Plain(), L"0.02.30", 2 * kMinute + 30 * kSecond},
        {Dotted(), L"0:02:30", 2 * kMinute + 30 * kSecond},
        {Dotted(), L"0.02.30,5", 2 * kMinute + 30 * kSecond + 5},
        {dashed, L"1-00-00", kHour},
        {dashed, L"1:00:00", kHour},
        {dashed, L"1.00.00", kHour},
        {TwelveHour(), L"0.01.00", kMinute},
        {Plain(), L"0-02-30", std::nullopt},
        {Dotted(), L"garbage", std::nullopt},
        {Plain(), L"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stored));
        try {
            const TimeOfDayMs read = core::ParseStoredTimeText(c.stored, c.settings);
            EXPECT_EQ(c.read, read);
        } catch (const core::Error& e) {
            EXPECT_FALSE(c.read.has_value());
            EXPECT_EQ(L"'" + c.stored + L"' is not a valid time", e.message());
        }
    }
}

} // namespace
