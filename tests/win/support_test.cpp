// What the tests lean on in their own helpers: a test program that can't
// start says why, and a test's registry key goes with the test.
#include <gtest/gtest.h>

#include <string>

#include "system/system_error.h"
#include "win/support.h"

namespace {

bool KeyExists(const std::wstring& path)
{
    HKEY opened = nullptr;
    const bool there = ::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS;
    const sys::UniqueRegKey owned(opened);
    return there;
}

DWORD SubkeysOf(const std::wstring& path)
{
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return 0;
    const sys::UniqueRegKey owned(opened);
    DWORD subkeys = 0;
    ::RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr);
    return subkeys;
}

// Said with the system's own code and text, so that a run that failed once
// (a fresh prefix, a virus scanner holding the file) tells why.
TEST(TestPrograms, OneThatCanNotStartSaysTheSystemsError)
{
    const std::wstring notAProgram = L"not_a_program_" + std::to_wstring(::GetCurrentProcessId()) + L".exe";
    const testsupport::ScratchFile text(testsupport::BinDirectory() + notAProgram);
    {
        const sys::UniqueKernelHandle file(::CreateFileW(text.Path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_NE(INVALID_HANDLE_VALUE, file.get());
        const char words[] = "only words, no program";
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file.get(), words, sizeof(words) - 1, &written, nullptr));
    }
    struct Case {
        const char* what;
        std::wstring exe;
        DWORD error;
    } cases[] = {
        {"no such file", L"no_such_testprog.exe", ERROR_FILE_NOT_FOUND},
        {"a file that is no program", notAProgram, ERROR_BAD_EXE_FORMAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string said;
        try {
            testsupport::StartTestProgram({L"--window", L"Never shown"}, c.exe);
        } catch (const std::exception& failure) {
            said = failure.what();
        }
        EXPECT_NE(std::string::npos, said.find(testsupport::Narrow(c.exe))) << said;
        EXPECT_NE(std::string::npos, said.find(std::to_string(c.error))) << said;
        EXPECT_NE(std::string::npos, said.find(testsupport::Narrow(sys::SystemError(c.error).message()))) << said;
    }
}

// A test's key goes with everything under it, and a key that an earlier run
// left (it crashed, or was ended) is gone before the test writes.
TEST(ScratchKeys, GoWithAllUnderThemAndTakeAwayWhatAnEarlierRunLeft)
{
    const std::wstring path = L"Software\\HalvetorTests\\Scratch" + std::to_wstring(::GetCurrentProcessId());
    const wchar_t value[] = L"left";
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, (path + L"\\Left\\Below").c_str(), L"Value", REG_SZ,
                                               value, sizeof(value)));
    {
        const testsupport::ScratchKey key(path);
        EXPECT_FALSE(KeyExists(path)) << "what an earlier run left";
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, (key.Path() + L"\\Written\\Below").c_str(),
                                                   L"Value", REG_SZ, value, sizeof(value)));
        ASSERT_TRUE(KeyExists(path + L"\\Written\\Below"));
    }
    EXPECT_FALSE(KeyExists(path));
}

// The root of the tests' keys goes as a test program ends, once every
// test's key has gone from it, and stays while one is there.
TEST(ScratchKeys, TheirRootGoesOnceNoneIsLeftInIt)
{
    const std::wstring root = testsupport::kTestKeysRoot;
    // Another test program's keys, or what a crashed run left, keep it.
    const bool othersThere = SubkeysOf(root) > 0;
    const wchar_t value[] = L"kept";
    {
        const testsupport::ScratchKey key(root + L"\\Root" + std::to_wstring(::GetCurrentProcessId()));
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegSetKeyValueW(HKEY_CURRENT_USER, key.Path().c_str(), L"Value", REG_SZ, value, sizeof(value)));
        testsupport::RemoveTestKeysRootIfEmpty();
        EXPECT_TRUE(KeyExists(key.Path())) << "removed with its root";
    }
    testsupport::RemoveTestKeysRootIfEmpty();
    if (!othersThere) {
        EXPECT_FALSE(KeyExists(root)) << "left behind, empty";
    }
}

} // namespace
