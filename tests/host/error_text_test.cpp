#include <gtest/gtest.h>

#include "core/error.h"

TEST(ErrorReport, AddsAFullStopOnlyWhenTheMessageHasNone)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"'x' is not a valid time", L"'x' is not a valid time."},
        {L"Already ends.", L"Already ends."},
        {L"Chyba !", L"Chyba !."},
        {L"", L"."},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(shown, core::ErrorReportText(message));
}

TEST(ErrorReport, FillsTheArgumentIntoThePattern)
{
    EXPECT_EQ(L"Failed to set data for 'Hodnota'", core::FormatMessageText(L"Failed to set data for '%s'", L"Hodnota"));
    EXPECT_EQ(L"no placeholder", core::FormatMessageText(L"no placeholder", L"x"));
}
