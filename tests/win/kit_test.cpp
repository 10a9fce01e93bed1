// What the test kit saves of the registry and puts back, and its watcher,
// which puts it back when a run is stopped halfway. On keys of the tests' own.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "core/countdown/remembered_time.h"
#include "kit/saved_registry.h"
#include "win/support.h"

namespace {

// Shaped as Halvetor's own remembered time is: a subkey and a value in it.
const std::wstring kSection = core::kRememberedTimeSection;
const std::wstring kValue = core::kRememberedTimeValue;

std::wstring Under(const std::wstring& key)
{
    return key + L"\\" + kSection;
}

struct Stored {
    DWORD type;
    std::vector<BYTE> bytes;
    bool operator==(const Stored&) const = default;
};

Stored Text(const std::wstring& text)
{
    const auto* begin = reinterpret_cast<const BYTE*>(text.c_str());
    return {REG_SZ, std::vector<BYTE>(begin, begin + (text.size() + 1) * sizeof(wchar_t))};
}

std::string Show(const std::optional<Stored>& stored)
{
    if (!stored)
        return "(none)";
    std::string shown = "type " + std::to_string(stored->type);
    for (BYTE b : stored->bytes)
        shown.append(" ").append(std::to_string(b));
    return shown;
}

class SavedRegistry : public ::testing::Test {
protected:
    void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str()); }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str()); }

    std::wstring Path(const std::wstring& key) const { return root + L"\\" + key; }
    bool Exists(const std::wstring& key) const
    {
        HKEY opened = nullptr;
        const bool there = ::RegOpenKeyExW(HKEY_CURRENT_USER, Path(key).c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS;
        const sys::UniqueRegKey owned(opened);
        return there;
    }
    void MakeKey(const std::wstring& key) const
    {
        HKEY made = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, Path(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                   nullptr, &made, nullptr));
        ::RegCloseKey(made);
    }
    void Write(const std::wstring& key, const std::wstring& value, const Stored& stored) const
    {
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, Path(key).c_str(), value.c_str(), stored.type,
                                                   stored.bytes.data(), static_cast<DWORD>(stored.bytes.size())));
    }
    std::optional<Stored> Read(const std::wstring& key, const std::wstring& value) const
    {
        DWORD type = 0, size = 0;
        if (::RegGetValueW(HKEY_CURRENT_USER, Path(key).c_str(), value.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                           nullptr, &size)
            != ERROR_SUCCESS)
            return std::nullopt;
        Stored stored{type, std::vector<BYTE>(size)};
        ::RegGetValueW(HKEY_CURRENT_USER, Path(key).c_str(), value.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                       stored.bytes.data(), &size);
        stored.bytes.resize(size);
        return stored;
    }

    const std::wstring root = L"Software\\HalvetorTests\\Kit" + std::to_wstring(::GetCurrentProcessId());
};

TEST_F(SavedRegistry, PutsBackEachValueAsItWasAndRemovesTheKeysThatWereNotThere)
{
    const DWORD five = 5;
    const Stored number{REG_DWORD, std::vector<BYTE>(reinterpret_cast<const BYTE*>(&five),
                                                     reinterpret_cast<const BYTE*>(&five) + sizeof(five))};
    struct Case {
        const char* what;
        std::wstring key;
        std::wstring value;           // empty: the whole key is the tests' own
        bool keyBefore;               // whether the key was there
        std::optional<Stored> before; // the value as it was
        std::wstring made;            // the key, or a key under it, the run writes to
    } cases[] = {
        {"a remembered time", Under(L"Text"), kValue, true, Text(L"0:05:00"), Under(L"Text")},
        {"a value of another type", Under(L"Number"), kValue, true, number, Under(L"Number")},
        {"a key without the value", Under(L"Empty"), kValue, true, std::nullopt, Under(L"Empty")},
        {"no key at all", Under(L"New\\Halvetor"), kValue, false, std::nullopt, Under(L"New\\Halvetor")},
        {"the tests' own key, not there", L"Own", L"", false, std::nullopt, L"Own\\Made\\Below"},
        {"the tests' own key, there already", L"Kept", L"", true, std::nullopt, L"Kept\\Made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.keyBefore)
            MakeKey(c.key);
        if (c.before)
            Write(c.key, c.value, *c.before);
        const std::string saved = kit::SaveRegistry({{Path(c.key), c.value}});

        Write(c.made, c.value.empty() ? L"Left" : c.value, Text(L"written by a test"));
        EXPECT_EQ(L"", kit::PutBackRegistry(saved));

        const std::wstring top = c.key.substr(0, c.key.find(L'\\'));
        EXPECT_EQ(c.keyBefore, Exists(top));
        EXPECT_EQ(c.keyBefore, Exists(c.key));
        if (!c.value.empty()) {
            EXPECT_EQ(Show(c.before), Show(Read(c.key, c.value)));
        }
    }
    EXPECT_TRUE(Exists(L"Kept\\Made")) << "what lay under a key that was there is left alone";
}

// The kit's runner holds its run's mutex while it lives and its programs run
// in the run's job. Stopped halfway, it leaves the mutex abandoned, a program
// running and the registry as the tests left it: the watcher ends the one
// and puts back the other.
TEST_F(SavedRegistry, TheWatcherOfARunStoppedHalfwayEndsWhatItLeftRunningAndPutsBackTheRegistry)
{
    const std::wstring run = L"HalvetorKitTest" + std::to_wstring(::GetCurrentProcessId());
    // Beside the test: on Windows the kit writes in its own folder only.
    const std::wstring folder = testsupport::BinDirectory();
    const std::wstring savedFile = folder + run + L"-saved.txt", resultsFile = folder + run + L"-results.txt";
    const testsupport::ScratchFile removeSaved(savedFile), removeResults(resultsFile);
    Write(kSection, kValue, Text(L"0:05:00"));
    ASSERT_TRUE(kit::WriteWholeFile(savedFile, kit::SaveRegistry({{Path(kSection), kValue}})));
    ASSERT_TRUE(kit::WriteWholeFile(resultsFile, "x64 countdown_test.exe ...\r\n"));
    Write(kSection, kValue, Text(L"0:00:05"));

    const sys::UniqueKernelHandle job(::CreateJobObjectW(nullptr, (L"Local\\" + run + L"-job").c_str()));
    const sys::UniqueKernelHandle ready(::CreateEventW(nullptr, TRUE, FALSE, (L"Local\\" + run + L"-ready").c_str()));
    const sys::UniqueKernelHandle held(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const sys::UniqueKernelHandle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // The runner: a thread that ends holding the mutex.
    std::thread runner([&] {
        const HANDLE mutex = ::CreateMutexW(nullptr, TRUE, (L"Local\\" + run).c_str());
        ::SetEvent(held.get());
        ::WaitForSingleObject(stop.get(), INFINITE);
        ::CloseHandle(mutex);
    });
    ::WaitForSingleObject(held.get(), 10000);
    auto left = testsupport::StartTestProgram({L"--window", L"Left running"});
    ASSERT_TRUE(::AssignProcessToJobObject(job.get(), left.Handle()));

    testsupport::ChildProcess watcher(testsupport::BinDirectory() + L"kit_runner.exe",
                                      {L"--watch", run, savedFile, resultsFile});
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(ready.get(), 20000)) << "the watcher did not start watching";
    ::Sleep(500);
    EXPECT_EQ(Show(Text(L"0:00:05")), Show(Read(kSection, kValue))) << "put back while the run lives";
    EXPECT_TRUE(left.Running());

    ::SetEvent(stop.get());
    runner.join();
    EXPECT_EQ(0u, watcher.WaitExit(20000));
    EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), left.WaitExit(0)) << "the program left running was not ended";
    EXPECT_EQ(Show(Text(L"0:05:00")), Show(Read(kSection, kValue)));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(savedFile.c_str())) << "the saved state is left behind";
    std::string results;
    EXPECT_TRUE(kit::ReadWholeFile(resultsFile, results));
    EXPECT_NE(std::string::npos, results.find("The run was stopped before its end. What the tests had changed under "
                                              "HKEY_CURRENT_USER was put back as found."))
        << results;
}

} // namespace
