// What the built Halvetor.exe carries: version block, manifest, icon, pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "halvetor_config.h"
#include "ui/Unit1.h"
#include "ui/resource_ids.h"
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
    swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage, name.c_str());
    wchar_t* value = nullptr;
    if (!::VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &size))
        return L"<missing>";
    return value;
}

// The version block agrees with itself and with what the program shows.
TEST(BuiltExecutable, CarriesAVersionBlockThatAgreesWithItselfAndTheProgram)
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
    const auto text = [&](const std::wstring& name) { return VersionString(block, name); };
    // The numbers and their text are one version, the one the caption shows.
    wchar_t version[64];
    swprintf(version, 64, L"%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
             HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(version, text(L"FileVersion"));
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
    EXPECT_EQ(text(L"FileVersion"), text(L"ProductVersion"));
    swprintf(version, 64, L"%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS));
    const std::wstring caption = ui::TForm1::CaptionText();
    EXPECT_NE(std::wstring::npos, caption.find(text(L"ProductName") + L"  " + version)) << testsupport::Narrow(caption);
    // One name for the program and its file, one for its maker, and the maker's web as in the caption.
    for (const wchar_t* name : {L"FileDescription", L"InternalName", L"OriginalFilename"})
        EXPECT_EQ(text(L"ProductName"), text(name)) << testsupport::Narrow(name);
    EXPECT_FALSE(text(L"CompanyName").empty());
    for (const wchar_t* name : {L"LegalCopyright", L"LegalTrademarks"})
        EXPECT_EQ(text(L"CompanyName"), text(name)) << testsupport::Narrow(name);
    EXPECT_EQ(HALVETOR_MAKER_WEB_W, text(L"Comments"));
    EXPECT_NE(std::wstring::npos, caption.find(text(L"Comments")));
}

class LoadedAsData : public ::testing::Test {
protected:
    void SetUp() override
    {
        module.reset(::LoadLibraryExW(HalvetorExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(module);
    }
    sys::UniqueModule module;
};

TEST(BuiltExecutable, IsMarkedTerminalServerAware)
{
    std::ifstream file(std::filesystem::path(HalvetorExe()), std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
    ASSERT_EQ(IMAGE_DOS_SIGNATURE, dos->e_magic);
    ASSERT_GT(image.size(), dos->e_lfanew + sizeof(IMAGE_NT_HEADERS));
    // The same header layout as the test's own: both are built for one machine.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image.data() + dos->e_lfanew);
    ASSERT_EQ(IMAGE_NT_SIGNATURE, nt->Signature);
    EXPECT_TRUE(nt->OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE);
}

std::string ManifestOf(HMODULE module)
{
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    if (!found)
        return {};
    const auto* data = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
    return std::string(data, ::SizeofResource(module, found));
}

// The manifest the executable carries is the manifest file, byte for byte:
// visual styles, the invoker's rights, the scale per monitor, the systems.
TEST_F(LoadedAsData, CarriesTheManifestFile)
{
    const std::string embedded = ManifestOf(module.get());
    HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(10)); // RT_RCDATA
    ASSERT_TRUE(found);
    const auto* data = static_cast<const char*>(::LockResource(::LoadResource(nullptr, found)));
    const std::string file(data, ::SizeofResource(nullptr, found));
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file, embedded);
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
}

#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_F(LoadedAsData, TheIconHasTheWideLogoAndSquareImagesOfIt)
{
    HRSRC found = ::FindResourceW(module.get(), MAKEINTRESOURCEW(IDI_MAIN), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_TRUE(found);
    const auto* group = static_cast<const WORD*>(::LockResource(::LoadResource(module.get(), found)));
    const WORD count = group[2];
    ASSERT_EQ(6u + count * sizeof(GroupIconEntry), ::SizeofResource(module.get(), found));
    const auto* entries = reinterpret_cast<const GroupIconEntry*>(group + 3);
    std::set<std::pair<int, int>> sizes;
    for (WORD i = 0; i < count; ++i)
        sizes.insert({entries[i].width ? entries[i].width : 256, entries[i].height ? entries[i].height : 256});
    const std::set<std::pair<int, int>> expected{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {256, 256}, {58, 33}};
    EXPECT_EQ(expected, sizes);
}

constexpr DWORD kGround = 0x00FF00; // green: not in the logo

// An icon loaded at a size and drawn on green, top row first.
std::vector<DWORD> Drawn(HMODULE module, int side)
{
    const sys::UniqueIcon icon(
        static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(IDI_MAIN), IMAGE_ICON, side, side, 0)));
    if (!icon)
        return {};
    ICONINFO info{};
    if (!::GetIconInfo(icon.get(), &info))
        return {};
    const sys::UniqueBitmap colour(info.hbmColor), mask(info.hbmMask);
    BITMAP bitmap{};
    if (!::GetObjectW(colour.get(), sizeof(bitmap), &bitmap) || bitmap.bmWidth != side || bitmap.bmHeight != side)
        return {};

    const DWORD* pixels = nullptr;
    const sys::UniqueBitmap target = testsupport::TopDownBitmap(side, side, pixels);
    if (!target)
        return {};
    sys::MemoryDC dc(nullptr);
    sys::SelectGuard select(dc.get(), target.get());
    const sys::UniqueBrush ground(::CreateSolidBrush(RGB(0, 255, 0)));
    const RECT all{0, 0, side, side};
    ::FillRect(dc.get(), &all, ground.get());
    if (!::DrawIconEx(dc.get(), 0, 0, icon.get(), side, side, 0, nullptr, DI_NORMAL))
        return {};
    ::GdiFlush();
    std::vector<DWORD> drawn(pixels, pixels + side * side);
    for (DWORD& p : drawn)
        p &= 0xFFFFFF;
    return drawn;
}

// The bounds of what was drawn over the green.
RECT DrawnBounds(const std::vector<DWORD>& pixels, int side)
{
    RECT drawn{side, side, 0, 0};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (pixels[y * side + x] != kGround) {
                drawn.left = std::min<LONG>(drawn.left, x), drawn.right = std::max<LONG>(drawn.right, x + 1);
                drawn.top = std::min<LONG>(drawn.top, y), drawn.bottom = std::max<LONG>(drawn.bottom, y + 1);
            }
    return drawn;
}

// A square icon keeps the logo's proportions: wide and low, centred, not
// stretched to the square. The largest is stored compressed, as PNG.
TEST_F(LoadedAsData, TheLoadedIconShowsTheLogoUndistorted)
{
    for (int side : {32, 256}) {
        SCOPED_TRACE(side);
        const auto pixels = Drawn(module.get(), side);
        ASSERT_EQ(size_t(side * side), pixels.size()) << "no square icon of that size";
        const RECT drawn = DrawnBounds(pixels, side);
        // The logo is 58 x 33 with its outermost columns see-through.
        EXPECT_GE(drawn.right - drawn.left, side * 29 / 32);
        EXPECT_NEAR(33.0 * side / 58, drawn.bottom - drawn.top, 2.0);
        EXPECT_NEAR(side - drawn.bottom, drawn.top, 1) << "centred from top to bottom";
        // The stop mark, 7 x 7 of the logo's pixels, in its red; its edges blend.
        const double mark = 49.0 * side * side / (58 * 58);
        const auto red = std::count(pixels.begin(), pixels.end(), DWORD{0xE02020});
        EXPECT_GE(red, mark / 3);
        EXPECT_LE(red, mark);
    }
}

} // namespace
