// The main window's own behaviour, in process: picture buttons, focus, reports.
#include <gtest/gtest.h>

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

} // namespace
