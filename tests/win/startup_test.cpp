// Start-up as the entry point runs it, and what the executables import.
#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "win/support.h"

namespace {

// Every call of the seam that start-up makes, in order, with what held when
// the DLL search was restricted.
class RecordingSystem : public testsupport::FakeSystem {
public:
    void LoadDllsOnlyFromSystem() override
    {
        calls.push_back("dll search");
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        comBefore = ::CoGetApartmentType(&type, &qualifier) != CO_E_NOTINITIALIZED;
        windowsBefore = ::FindWindowW(L"HalvetorForm", nullptr) != nullptr;
    }
    void SetAccessibleName(HWND, const std::wstring&) override { calls.push_back("accessible name"); }
    platform::ScreenRect PrimaryWorkArea() override
    {
        calls.push_back("work area");
        return FakeSystem::PrimaryWorkArea();
    }
    int WindowDpi(HWND window) override
    {
        calls.push_back("window dpi");
        return FakeSystem::WindowDpi(window);
    }
    HFONT CreateFont(const LOGFONTW& description) override
    {
        calls.push_back("font");
        return FakeSystem::CreateFont(description);
    }
    platform::TimeFormatSettings TimeSettings() override
    {
        calls.push_back("time settings");
        return FakeSystem::TimeSettings();
    }
    BOOL EnumWindows(WNDENUMPROC callback, LPARAM context) override
    {
        calls.push_back("windows");
        return FakeSystem::EnumWindows(callback, context);
    }

    std::vector<std::string> calls;
    bool comBefore = true;
    bool windowsBefore = true;
};

TEST(Startup, RestrictsTheDllSearchBeforeAnythingElse)
{
    RecordingSystem recording;
    recording.timeKey.path = L"Software\\HalvetorTests\\Startup";
    // A thread of its own: no COM, no window, and a loop that ends at once.
    std::thread([&] {
        ::PostQuitMessage(0);
        RunHalvetor(::GetModuleHandleW(nullptr), SW_SHOWNOACTIVATE, recording);
    }).join();

    ASSERT_FALSE(recording.calls.empty());
    EXPECT_EQ("dll search", recording.calls.front());
    EXPECT_EQ(1, std::count(recording.calls.begin(), recording.calls.end(), "dll search"));
    EXPECT_GT(recording.calls.size(), 5u) << "the window was made and shown";
    EXPECT_FALSE(recording.comBefore) << "COM came first";
    EXPECT_FALSE(recording.windowsBefore) << "a window came first";
    EXPECT_TRUE(recording.errors.empty());
}

// The names of the DLLs an executable imports, read from its import table.
std::vector<std::wstring> ImportedDlls(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto at = [&](size_t offset, size_t size) {
        if (offset + size > bytes.size())
            throw std::runtime_error("truncated executable");
        return bytes.data() + offset;
    };
    const auto& dos = *reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
    const auto offset = static_cast<size_t>(dos.e_lfanew);
    const auto& file32 = *reinterpret_cast<const IMAGE_NT_HEADERS32*>(at(offset, sizeof(IMAGE_NT_HEADERS32)));
    const bool plus = file32.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    const IMAGE_DATA_DIRECTORY imports =
        plus ? reinterpret_cast<const IMAGE_NT_HEADERS64*>(at(offset, sizeof(IMAGE_NT_HEADERS64)))
                   ->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT]
             : file32.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    const size_t sections = offset + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + file32.FileHeader.SizeOfOptionalHeader;
    const auto fileOffset = [&](DWORD rva) {
        for (WORD i = 0; i < file32.FileHeader.NumberOfSections; ++i) {
            const auto& section = *reinterpret_cast<const IMAGE_SECTION_HEADER*>(
                at(sections + i * sizeof(IMAGE_SECTION_HEADER), sizeof(IMAGE_SECTION_HEADER)));
            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.Misc.VirtualSize)
                return static_cast<size_t>(rva - section.VirtualAddress + section.PointerToRawData);
        }
        throw std::runtime_error("an address outside every section");
    };
    std::vector<std::wstring> names;
    for (size_t entry = fileOffset(imports.VirtualAddress);; entry += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto& descriptor =
            *reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(at(entry, sizeof(IMAGE_IMPORT_DESCRIPTOR)));
        if (descriptor.Name == 0)
            break;
        std::wstring name;
        for (const char* c = at(fileOffset(descriptor.Name), 1); *c; ++c)
            name += static_cast<wchar_t>(std::towlower(static_cast<unsigned char>(*c)));
        names.push_back(name);
    }
    return names;
}

TEST(Executables, ImportOnlyWindowsOwnSystemDlls)
{
    const std::vector<std::wstring> allowed{L"advapi32.dll", L"comctl32.dll", L"gdi32.dll",
                                            L"kernel32.dll", L"msvcrt.dll",   L"ole32.dll",
                                            L"oleaut32.dll", L"shell32.dll",  L"user32.dll"};
    const std::wstring bin = testsupport::BinDirectory();
    // This build's executable, and the other build's beside it when built.
    const std::wstring own = bin + L"..\\..\\Halvetor.exe";
    const std::wstring other = bin + (sizeof(void*) == 8 ? L"..\\..\\..\\Halvetor.exe" : L"..\\..\\x64\\Halvetor.exe");
    int read = 0;
    for (const std::wstring& exe : {own, other}) {
        if (exe != own && ::GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        SCOPED_TRACE(testsupport::Narrow(exe));
        const auto imported = ImportedDlls(exe);
        EXPECT_GE(imported.size(), 5u);
        for (const auto& dll : imported)
            EXPECT_NE(allowed.end(), std::find(allowed.begin(), allowed.end(), dll)) << testsupport::Narrow(dll);
        ++read;
    }
    EXPECT_GE(read, 1);
}

} // namespace
