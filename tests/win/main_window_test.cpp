// The main window's own behaviour, in process: picture buttons, focus, reports.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/application.h"
#include "platform/error.h"
#include "ui/Unit1.h"
#include "win/support.h"

namespace {

std::vector<std::wstring> opened;
std::vector<std::wstring> reports;
void RecordOpen(HWND, const std::wstring& address) { opened.push_back(address); }
void RecordReport(HWND, const std::wstring& text, const std::wstring& title)
{
    reports.push_back(title + L": " + text);
}
void IgnoreMessage(const std::wstring&) {}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        opened.clear();
        reports.clear();
        platform::Application.Title = L"Halvetor";
        platform::Application.Report = RecordReport;
        services.openManual = RecordOpen;
        services.showMessage = IgnoreMessage;
        services.rememberedTime.keyPath = L"Software\\HalvetorTests\\MainWindow";
    }
    void TearDown() override { platform::Application.Report = nullptr; }

    void ClickAt(HWND window, int x, int y)
    {
        ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    TForm1::Services services;
};

TEST_F(MainWindow, TheHelpButtonOpensTheManualAddressWithItsScheme)
{
    TForm1 form(::GetModuleHandleW(nullptr), services);
    ClickAt(form.Handle(), 316, 53);
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(L"https://www.dravelo.sk/halvetor", opened[0]);
    EXPECT_TRUE(reports.empty());
}

TEST_F(MainWindow, APressReleasedOutsideAPictureButtonIsNoClick)
{
    TForm1 form(::GetModuleHandleW(nullptr), services);
    ::SendMessageW(form.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(316, 53));
    ::SendMessageW(form.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
    ClickAt(form.Handle(), 250, 20); // on the bare background
    EXPECT_TRUE(opened.empty());
}

TEST_F(MainWindow, AFailureLeavingAHandlerIsReportedOnceAndTheWindowLivesOn)
{
    TForm1 form(::GetModuleHandleW(nullptr), services);
    form.JvTransparentButton2.OnClick = [] { throw platform::Error(L"Something broke"); };
    ClickAt(form.Handle(), 316, 53);
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(L"Halvetor: Something broke.", reports[0]);
    EXPECT_TRUE(::IsWindow(form.Handle()));
}

// What each control finds when its window goes, watched through hooks so
// that nothing is put in front of the controls' own procedures.
struct Farewell {
    HWND window = nullptr;
    LONG_PTR classProc = 0;
    bool fontAlive = false;
    LONG_PTR procAtEnd = 0;
};
std::vector<Farewell> farewells;

Farewell* FarewellOf(HWND window)
{
    const auto at = std::find_if(farewells.begin(), farewells.end(), [&](const Farewell& f) { return f.window == window; });
    return at == farewells.end() ? nullptr : &*at;
}

LRESULT CALLBACK BeforeProc(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (Farewell* f = FarewellOf(call->hwnd); f && call->message == WM_DESTROY) {
        const auto font = reinterpret_cast<HGDIOBJ>(::SendMessageW(call->hwnd, WM_GETFONT, 0, 0));
        f->fontAlive = ::GetObjectType(font) == OBJ_FONT;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK AfterProc(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (Farewell* f = FarewellOf(call->hwnd); f && call->message == WM_NCDESTROY)
        f->procAtEnd = ::GetWindowLongPtrW(call->hwnd, GWLP_WNDPROC);
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

using UniqueHook = platform::UniqueHandle<platform::NullTraits<HHOOK, ::UnhookWindowsHookEx>>;

TEST_F(MainWindow, ItsControlsGoWhileTheirFontsLiveAndTheListLetsGoOfItsWindow)
{
    farewells.clear();
    UniqueHook before, after;
    {
        TForm1 form(::GetModuleHandleW(nullptr), services);
        for (HWND child : {form.CB1.Handle(), form.DateTimePicker1.Handle(), form.BitBtn1.Handle()})
            farewells.push_back({child, static_cast<LONG_PTR>(::GetClassLongPtrW(child, GCLP_WNDPROC))});
        before.reset(::SetWindowsHookExW(WH_CALLWNDPROC, BeforeProc, nullptr, ::GetCurrentThreadId()));
        after.reset(::SetWindowsHookExW(WH_CALLWNDPROCRET, AfterProc, nullptr, ::GetCurrentThreadId()));
        ASSERT_TRUE(before && after);
    }
    ASSERT_EQ(3u, farewells.size());
    for (const Farewell& f : farewells)
        EXPECT_TRUE(f.fontAlive) << "control " << (&f - farewells.data());
    // The list's own procedure is back before its window is gone.
    EXPECT_EQ(farewells[0].classProc, farewells[0].procAtEnd);
}

TEST(ComboBox, GoingBeforeItsWindowGivesTheWindowItsOwnProcedureBack)
{
    const platform::UniqueWindow parent(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr,
                                                          nullptr, nullptr, nullptr));
    HWND window = nullptr;
    {
        platform::TComboBox box;
        box.Create(parent.get(), 1, 0, 0, 80, 100, nullptr);
        window = box.Handle();
        box.AutoDropDown = true;
    }
    ASSERT_TRUE(::IsWindow(window));
    EXPECT_EQ(::GetClassLongPtrW(window, GCLP_WNDPROC), ::GetWindowLongPtrW(window, GWLP_WNDPROC));
    EXPECT_EQ(0, ::GetWindowLongPtrW(window, GWLP_USERDATA));
    ::SendMessageW(window, WM_CHAR, L'a', 0);
    EXPECT_EQ(0, ::SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"still works")));
}

// Two monitors side by side: the primary, whose work area the tests set, and
// a second one to its right.
RECT primaryWork{};
const RECT kSecondMonitor{1920, 0, 3840, 1080};
HMONITOR const kPrimary = reinterpret_cast<HMONITOR>(1);
HMONITOR const kSecond = reinterpret_cast<HMONITOR>(2);

HMONITOR WINAPI TwoMonitorsFromPoint(POINT point, DWORD)
{
    return point.x >= kSecondMonitor.left ? kSecond : kPrimary;
}

BOOL WINAPI TwoMonitorsInfo(HMONITOR monitor, LPMONITORINFO info)
{
    const bool primary = monitor == kPrimary;
    info->rcMonitor = primary ? RECT{0, 0, 1920, 1080} : kSecondMonitor;
    info->rcWork = primary ? primaryWork : kSecondMonitor;
    info->dwFlags = primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

TEST_F(MainWindow, IsPlacedOnThePrimaryMonitorsWorkAreaCentredOrAtItsTopLeftWhenLarger)
{
    services.monitors.monitorFromPoint = TwoMonitorsFromPoint;
    services.monitors.getMonitorInfo = TwoMonitorsInfo;
    struct Case {
        const char* what;
        RECT work;
        bool centred;
    } cases[] = {
        {"a taskbar at the bottom", {0, 0, 1920, 1040}, true},
        {"a taskbar on the left", {60, 0, 1920, 1080}, true},
        {"a work area smaller than the window", {0, 40, 300, 100}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        primaryWork = c.work;
        TForm1 form(::GetModuleHandleW(nullptr), services);
        RECT window{};
        ::GetWindowRect(form.Handle(), &window);
        if (c.centred) {
            EXPECT_GE(window.left, c.work.left);
            EXPECT_GE(window.top, c.work.top);
            EXPECT_LE(window.right, c.work.right);
            EXPECT_LE(window.bottom, c.work.bottom);
            EXPECT_NEAR(c.work.left + c.work.right, window.left + window.right, 1);
            EXPECT_NEAR(c.work.top + c.work.bottom, window.top + window.bottom, 1);
        } else {
            EXPECT_EQ(c.work.left, window.left);
            EXPECT_EQ(c.work.top, window.top);
        }
    }
}

TEST(ShellApartment, MakesTheThreadSingleThreadedWhileItLivesAndLeavesItAfter)
{
    {
        const platform::ComApartment com;
        const HRESULT other = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(RPC_E_CHANGED_MODE, other);
        if (SUCCEEDED(other))
            ::CoUninitialize();
    }
    const HRESULT after = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(S_OK, after) << "the apartment was left";
    if (SUCCEEDED(after))
        ::CoUninitialize();
}

TEST_F(MainWindow, ItsIconsAreTheIconsImagesOfTheSystemsSizes)
{
    TForm1 form(::GetModuleHandleW(nullptr), services);
    const struct {
        WPARAM which;
        int side;
    } icons[] = {{ICON_BIG, ::GetSystemMetrics(SM_CXICON)}, {ICON_SMALL, ::GetSystemMetrics(SM_CXSMICON)}};
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.which);
        const auto handle = reinterpret_cast<HICON>(::SendMessageW(form.Handle(), WM_GETICON, icon.which, 0));
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(handle, &info));
        const platform::UniqueBitmap colour(info.hbmColor), mask(info.hbmMask);
        BITMAP bitmap{};
        ASSERT_TRUE(::GetObjectW(colour.get(), sizeof(bitmap), &bitmap));
        EXPECT_EQ(icon.side, bitmap.bmWidth);
        EXPECT_EQ(icon.side, bitmap.bmHeight);
    }
}

// The window's content painted into a bitmap of our own.
class Painted {
public:
    explicit Painted(TForm1& form)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight; // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        pixels_ = static_cast<const DWORD*>(bits);
        platform::MemoryDC dc(nullptr);
        platform::SelectGuard select(dc.get(), bitmap_.get());
        const RECT all{0, 0, kWidth, kHeight};
        form.PaintContent(dc.get(), all);
        ::GdiFlush();
    }
    COLORREF At(int x, int y) const
    {
        const DWORD p = pixels_[y * kWidth + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Count(const RECT& area, COLORREF colour) const
    {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += At(x, y) == colour;
        return n;
    }
    static constexpr int kWidth = 344, kHeight = 75;

private:
    platform::UniqueBitmap bitmap_;
    const DWORD* pixels_ = nullptr;
};

constexpr COLORREF kSkyBlue = RGB(166, 202, 240);

TEST_F(MainWindow, PaintsSkyBlueWithLabelsAndPictureButtonsWhoseBackgroundIsLeftOut)
{
    TForm1 form(::GetModuleHandleW(nullptr), services);
    const Painted painted(form);
    const RECT all{0, 0, Painted::kWidth, Painted::kHeight};
    const RECT refresh{304, 7, 328, 31}, help{304, 41, 328, 65};
    const RECT label1{9, 11, 113, 25}, label2{22, 46, 113, 60};

    EXPECT_EQ(kSkyBlue, painted.At(0, 0));
    EXPECT_EQ(kSkyBlue, painted.At(308, 11)) << "a picture's background corner is see-through";
    EXPECT_EQ(RGB(0x2E, 0x6F, 0xD6), painted.At(316, 19)) << "the refresh picture's blue face";
    EXPECT_GT(painted.Count(help, RGB(255, 255, 0)), 20) << "the help picture's yellow disc";
    EXPECT_GT(painted.Count(help, RGB(255, 0, 0)), 5) << "its red question mark";
    // The colours that mark a picture's background never reach the screen.
    EXPECT_EQ(0, painted.Count(all, RGB(255, 0, 255)));
    EXPECT_EQ(0, painted.Count(all, RGB(128, 128, 0)));
    // Labels are drawn in text colour, within their places.
    const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_GT(painted.Count(label1, text), 50);
    EXPECT_GT(painted.Count(label2, text), 50);
    EXPECT_EQ(0, painted.Count(RECT{0, 0, 344, 8}, text));
    EXPECT_EQ(0, painted.Count(refresh, text) + painted.Count(RECT{0, 26, 120, 44}, text));
}

} // namespace
