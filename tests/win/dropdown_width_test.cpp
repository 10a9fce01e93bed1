// The drop-down width against a real combo box, and what 1,000 rebuilds leave behind.
#include <gtest/gtest.h>

#include <winternl.h>

#include <algorithm>
#include <set>

#include "programs/dropdown_width.h"
#include "ui/Unit1.h"
#include "win/support.h"

namespace {

std::vector<HFONT> createdFonts;
std::vector<LOGFONTW> fontRequests;
int dcsTaken = 0;
int dcsReleased = 0;

HFONT WINAPI WatchCreateFont(const LOGFONTW* description)
{
    fontRequests.push_back(*description);
    HFONT font = ::CreateFontIndirectW(description);
    createdFonts.push_back(font);
    return font;
}
HDC WINAPI WatchGetDC(HWND window)
{
    ++dcsTaken;
    return ::GetDC(window);
}
int WINAPI WatchReleaseDC(HWND window, HDC dc)
{
    ++dcsReleased;
    return ::ReleaseDC(window, dc);
}
HFONT WINAPI FailCreateFont(const LOGFONTW*) { return nullptr; }
void IgnoreMessage(const std::wstring&) {}

TForm1::Services Watched()
{
    TForm1::Services services;
    services.showMessage = IgnoreMessage;
    services.dropDownWidth = {WatchCreateFont, WatchGetDC, WatchReleaseDC};
    return services;
}

int WidthOf(HFONT font, const std::wstring& text)
{
    platform::WindowDC dc(nullptr);
    platform::SelectGuard select(dc.get(), font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

class DropDownWidthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createdFonts.clear();
        fontRequests.clear();
        dcsTaken = dcsReleased = 0;
    }
    const int allowance = ::GetSystemMetrics(SM_CYVTHUMB) + ::GetSystemMetrics(SM_CXVSCROLL);
};

TEST_F(DropDownWidthTest, FitsTheWidestEntryMeasuredInBoldPlusTheScrollBar)
{
    const std::wstring wide = L"A rather long window title, wider than the box itself";
    auto child = testsupport::StartTestProgram({L"--window", wide, L"--window", L"x"});
    TForm1 form(::GetModuleHandleW(nullptr), Watched());
    const RECT closedBefore = form.CB1.BoundsRect();
    form.NaplnCB();

    ASSERT_EQ(1u, fontRequests.size());
    EXPECT_EQ(FW_BOLD, fontRequests[0].lfWeight);
    EXPECT_EQ(-12, fontRequests[0].lfHeight);
    EXPECT_STREQ(L"Tahoma", fontRequests[0].lfFaceName);

    platform::UniqueFont bold(::CreateFontIndirectW(&fontRequests[0]));
    int widest = -1;
    for (int i = 0; i < form.CB1.ItemCount(); ++i)
        widest = std::max(widest, WidthOf(bold.get(), form.CB1.ItemText(i)));
    EXPECT_GE(widest, WidthOf(bold.get(), wide + L" (testprog.exe)"));
    EXPECT_EQ(widest + allowance, form.CB1.DroppedWidth());

    const RECT closedAfter = form.CB1.BoundsRect();
    EXPECT_EQ(closedBefore.right - closedBefore.left, closedAfter.right - closedAfter.left);
    EXPECT_EQ(closedBefore.bottom - closedBefore.top, closedAfter.bottom - closedAfter.top);
}

TEST_F(DropDownWidthTest, AFontThatCantBeMadeSendsTheStartWidthUnchanged)
{
    TForm1 form(::GetModuleHandleW(nullptr), Watched());
    form.NaplnCB();
    // 167 unchanged; the box never drops narrower than its own 168 pixels.
    programs::FitDropDownWidth(form.CB1, form.Programs(), 167, {FailCreateFont, WatchGetDC, WatchReleaseDC});
    EXPECT_EQ(168, form.CB1.DroppedWidth());
    // A start width as wide as the box skips measuring altogether.
    const int taken = dcsTaken;
    programs::FitDropDownWidth(form.CB1, form.Programs(), 500, Watched().dropDownWidth);
    EXPECT_EQ(500, form.CB1.DroppedWidth());
    EXPECT_EQ(taken, dcsTaken);
}

// The handles this process holds, counted by the kernel's own table.
ULONG CountOwnHandles()
{
    struct Entry {
        ULONG OwnerPid;
        BYTE ObjectType;
        BYTE HandleFlags;
        USHORT HandleValue;
        PVOID ObjectPointer;
        ULONG AccessMask;
    };
    struct Table {
        ULONG Count;
        Entry Handles[1];
    };
    std::vector<BYTE> buffer(1 << 20);
    ULONG needed = 0;
    constexpr auto kSystemHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(16);
    NTSTATUS status;
    while ((status = ::NtQuerySystemInformation(kSystemHandleInformation, buffer.data(),
                                                static_cast<ULONG>(buffer.size()), &needed))
           == static_cast<NTSTATUS>(0xC0000004L)) // STATUS_INFO_LENGTH_MISMATCH
        buffer.resize(std::max<size_t>(buffer.size() * 2, needed));
    EXPECT_EQ(0, status);
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    ULONG own = 0;
    for (ULONG i = 0; i < table->Count; ++i)
        if (table->Handles[i].OwnerPid == ::GetCurrentProcessId())
            ++own;
    return own;
}

TEST_F(DropDownWidthTest, AThousandRebuildsLeakNoHandleFontOrDC)
{
    auto child = testsupport::StartTestProgram({L"--window", L"One", L"--window", L"Two"});
    TForm1 form(::GetModuleHandleW(nullptr), Watched());
    form.NaplnCB(); // first use loads what stays loaded
    createdFonts.clear();
    dcsTaken = dcsReleased = 0;
    const ULONG before = CountOwnHandles();
    ASSERT_GT(before, 0u);

    for (int i = 0; i < 1000; ++i)
        form.NaplnCB();

    EXPECT_EQ(before, CountOwnHandles());
    EXPECT_EQ(1000u, createdFonts.size());
    EXPECT_TRUE(std::all_of(createdFonts.begin(), createdFonts.end(),
                            [](HFONT f) { return ::GetObjectType(f) == 0; }))
        << "every font made for measuring is deleted";
    EXPECT_EQ(1000, dcsTaken);
    EXPECT_EQ(dcsTaken, dcsReleased);
}

} // namespace
