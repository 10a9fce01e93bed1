// What the tests lean on in their own helpers: a test's registry key goes
// with the test.
#include <gtest/gtest.h>

#include <string>

#include "win/support.h"

namespace {

bool KeyExists(const std::wstring& path)
{
    HKEY opened = nullptr;
    const bool there = ::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS;
    const platform::UniqueRegKey owned(opened);
    return there;
}

// A test's key goes with everything under it, and a key that an earlier run
// left (it crashed, or was ended) is gone before the test writes.
TEST(ScratchKeys, GoWithAllUnderThemAndTakeAwayWhatAnEarlierRunLeft)
{
    const std::wstring path = L"Software\\HalvetorTests\\Scratch" + std::to_wstring(::GetCurrentProcessId());
    const wchar_t value[] = L"left";
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, (path + L"\\Left\\Below").c_str(), L"Value",
                                                REG_SZ, value, sizeof(value)));
    {
        const testsupport::ScratchKey key(path);
        EXPECT_FALSE(KeyExists(path)) << "what an earlier run left";
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, (key.Path() + L"\\Written\\Below").c_str(),
                                                    L"Value", REG_SZ, value, sizeof(value)));
        ASSERT_TRUE(KeyExists(path + L"\\Written\\Below"));
    }
    EXPECT_FALSE(KeyExists(path));
}

} // namespace
