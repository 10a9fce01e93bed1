// The drop-down width against a real combo box, and what 1,000 rebuilds leave behind.
#include <gtest/gtest.h>

#include <winternl.h>

#include <algorithm>
#include <set>

#include "ui/Unit1.h"
#include "ui/dropdown_width.h"
#include "win/support.h"

namespace {

int WidthOf(HFONT font, const std::wstring& text)
{
    sys::WindowDC dc(nullptr);
    sys::SelectGuard select(dc.get(), font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

class DropDownWidthTest : public ::testing::Test {
protected:
    testsupport::FakeSystem system;
    const int allowance = ::GetSystemMetrics(SM_CYVTHUMB) + ::GetSystemMetrics(SM_CXVSCROLL);
};

// Every entry fits the open list beside its scroll bar, in the list's own
// font; the closed box keeps its size.
TEST_F(DropDownWidthTest, EveryEntryFitsTheOpenListBesideItsScrollBar)
{
    const std::wstring wide = L"A rather long window title, wider than the box itself";
    auto child = testsupport::StartTestProgram({L"--window", wide, L"--window", L"x"});
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    const RECT closedBefore = form.CB1.BoundsRect();
    form.NaplnCB();

    const auto listFont = reinterpret_cast<HFONT>(::SendMessageW(form.CB1.Handle(), WM_GETFONT, 0, 0));
    const int dropped = form.CB1.DroppedWidth();
    ASSERT_GT(form.CB1.ItemCount(), 1);
    for (int i = 0; i < form.CB1.ItemCount(); ++i) {
        const std::wstring text = form.CB1.ItemText(i);
        EXPECT_LE(WidthOf(listFont, text) + allowance, dropped) << testsupport::Narrow(text);
    }
    EXPECT_GT(dropped, closedBefore.right - closedBefore.left) << "the wide entry widened it";

    const RECT closedAfter = form.CB1.BoundsRect();
    EXPECT_EQ(closedBefore.right - closedBefore.left, closedAfter.right - closedAfter.left);
    EXPECT_EQ(closedBefore.bottom - closedBefore.top, closedAfter.bottom - closedAfter.top);
}

TEST_F(DropDownWidthTest, AFontThatCantBeMadeSendsTheStartWidthUnchanged)
{
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    form.NaplnCB();
    system.screen.failFonts = true;
    const int measured = system.screen.measurings;
    core::MeasuredWidths nothingYet;
    ui::FitDropDownWidth(form.CB1, form.Programs(), 96, system.screen, nothingYet);
    // -1 sent; the box never drops narrower than its own 168 pixels.
    EXPECT_EQ(168, form.CB1.DroppedWidth());
    EXPECT_EQ(measured, system.screen.measurings) << "nothing measured";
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
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    form.NaplnCB(); // first use loads what stays loaded
    auto& made = system.screen.made;
    made.clear();
    const ULONG before = CountOwnHandles();
    ASSERT_GT(before, 0u);

    // A window retitled each time: a rebuild that finds the same entries measures nothing.
    HWND one = ::FindWindowW(L"HalvetorTestWindow", L"One");
    ASSERT_NE(nullptr, one);
    for (int i = 0; i < 1000; ++i) {
        ::SetWindowTextW(one, (L"One " + std::to_wstring(i)).c_str());
        form.NaplnCB();
    }

    EXPECT_EQ(before, CountOwnHandles());
    EXPECT_EQ(1000u, made.size());
    EXPECT_TRUE(std::all_of(made.begin(), made.end(), [](HFONT f) { return ::GetObjectType(f) == 0; }))
        << "every font made for measuring is deleted";
}

} // namespace
