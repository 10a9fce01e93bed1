// What the built Halvetor.exe carries: version block, manifest, icon, pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/resource_ids.h"
#include "win/support.h"

namespace {

std::wstring HalvetorExe()
{
    return testsupport::BinDirectory() + L"..\\..\\Halvetor.exe";
}

std::wstring VersionString(const std::vector<BYTE>& block, const std::wstring& name)
{
    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    UINT size = 0;
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &size)
        || size < sizeof(Translation))
        return L"<no translation>";
    wchar_t path[128];
    swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage,
             name.c_str());
    wchar_t* value = nullptr;
    if (!::VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &size))
        return L"<missing>";
    return value;
}

TEST(BuiltExecutable, CarriesTheVersionBlock)
{
    const std::wstring exe = HalvetorExe();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u) << testsupport::Narrow(exe);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    EXPECT_EQ(MAKELONG(0, 1), fixed->dwFileVersionMS);
    EXPECT_EQ(0u, fixed->dwFileVersionLS);
    EXPECT_EQ(MAKELONG(0, 1), fixed->dwProductVersionMS);
    EXPECT_EQ(0u, fixed->dwProductVersionLS);

    const std::pair<std::wstring, std::wstring> fields[] = {
        {L"FileVersion", L"1.0.0.0"},     {L"ProductVersion", L"1.0.0.0"},  {L"ProductName", L"Halvetor"},
        {L"FileDescription", L"Halvetor"}, {L"InternalName", L"Halvetor"},  {L"OriginalFilename", L"Halvetor"},
        {L"CompanyName", L"Dravelo"},      {L"LegalCopyright", L"Dravelo"}, {L"LegalTrademarks", L"Dravelo"},
        {L"Comments", L"www.dravelo.sk"},
    };
    for (const auto& [name, value] : fields)
        EXPECT_EQ(value, VersionString(block, name)) << testsupport::Narrow(name);
}

class LoadedAsData : public ::testing::Test {
protected:
    void SetUp() override
    {
        module.reset(::LoadLibraryExW(HalvetorExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(module);
    }
    platform::UniqueModule module;
};

TEST_F(LoadedAsData, CarriesTheManifestForCommonControlsSixAsInvoker)
{
    HRSRC found = ::FindResourceW(module.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    ASSERT_TRUE(found);
    const auto* data = static_cast<const char*>(::LockResource(::LoadResource(module.get(), found)));
    const std::string manifest(data, ::SizeofResource(module.get(), found));
    for (const char* needed : {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                               "publicKeyToken=\"6595b64144ccf1df\"", "processorArchitecture=\"*\"",
                               "language=\"*\"", "level=\"asInvoker\"", "uiAccess=\"false\"",
                               // Drawn for each monitor's own scale; older systems take the system's.
                               ">PerMonitorV2, PerMonitor</dpiAwareness>", ">true/pm</dpiAware>",
                               "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                               "http://schemas.microsoft.com/SMI/2005/WindowsSettings"})
        EXPECT_NE(std::string::npos, manifest.find(needed)) << needed;
}

TEST_F(LoadedAsData, CarriesThePicturesAtTheirSizesWithTheIcon)
{
    struct Picture {
        int id, width, height, bits;
    } pictures[] = {{IDB_STOPWATCH, 32, 16, 4},    {IDB_REFRESH, 16, 16, 24},    {IDB_HELP, 32, 16, 4},
                    {IDB_STOPWATCH_2X, 64, 32, 4}, {IDB_REFRESH_2X, 32, 32, 24}, {IDB_HELP_2X, 64, 32, 4}};
    for (const auto& p : pictures) {
        HRSRC found = ::FindResourceW(module.get(), MAKEINTRESOURCEW(p.id), MAKEINTRESOURCEW(2)); // RT_BITMAP
        ASSERT_TRUE(found) << p.id;
        const auto* header = static_cast<const BITMAPINFOHEADER*>(::LockResource(::LoadResource(module.get(), found)));
        EXPECT_EQ(p.width, header->biWidth) << p.id;
        EXPECT_EQ(p.height, header->biHeight) << p.id << ": bottom-up";
        EXPECT_EQ(p.bits, header->biBitCount) << p.id;
    }
    EXPECT_TRUE(::FindResourceW(module.get(), MAKEINTRESOURCEW(IDI_MAIN), MAKEINTRESOURCEW(14))); // RT_GROUP_ICON
}

} // namespace
