// A refresh brings the box in step with the windows as they are now, whether
// it finds a few entries changed or most of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "ui/Unit1.h"
#include "win/support.h"

namespace {

using testsupport::Narrow;

std::string BoxAgainstList(const ui::TForm1& form)
{
    std::string differences;
    const size_t shown = static_cast<size_t>(form.CB1.ItemCount());
    if (shown != form.Programs().size())
        differences += "box " + std::to_string(shown) + " entries, list " + std::to_string(form.Programs().size());
    for (size_t i = 0; i < std::min(shown, form.Programs().size()); ++i) {
        const std::wstring text = form.CB1.ItemText(static_cast<int>(i));
        if (text != form.Programs()[i].text)
            differences += "\n  " + std::to_string(i) + ": box \"" + Narrow(text) + "\", list \""
                           + Narrow(form.Programs()[i].text) + "\"";
    }
    return differences;
}

bool Listed(const ui::TForm1& form, const std::wstring& text)
{
    return std::any_of(form.Programs().begin(), form.Programs().end(),
                       [&](const core::ProgramEntry& e) { return e.text == text; });
}

TEST(ListRefresh, TheBoxShowsTheListAfterEveryKindOfChange)
{
    auto child = testsupport::StartTestProgram(
        {L"--window", L"One", L"--window", L"Two", L"--window", L"Three", L"--later", L"Four"});
    HWND one = ::FindWindowW(L"HalvetorTestWindow", L"One");
    HWND two = ::FindWindowW(L"HalvetorTestWindow", L"Two");
    HWND three = ::FindWindowW(L"HalvetorTestWindow", L"Three");
    ASSERT_TRUE(one && two && three);
    std::optional<testsupport::ChildProcess> many;
    testsupport::FakeSystem system;
    ui::TForm1 form(::GetModuleHandleW(nullptr), system);
    form.NaplnCB();

    struct Change {
        const char* what;
        std::function<void()> make;
        std::wstring listed, gone;
    } changes[] = {
        {"nothing", [] {}, L"Two (testprog.exe)", L""},
        {"a window retitled", [&] { ::SetWindowTextW(two, L"Two, renamed"); }, L"Two, renamed (testprog.exe)",
         L"Two (testprog.exe)"},
        {"a window brought to the top",
         [&] { ::SetWindowPos(three, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); },
         L"Three (testprog.exe)", L""},
        {"a window opened", [&] { ::SendMessageW(one, WM_APP, 0, 0); }, L"Four (testprog.exe)", L""},
        {"a window closed", [&] { ::SendMessageW(one, WM_CLOSE, 0, 0); }, L"Four (testprog.exe)",
         L"One (testprog.exe)"},
        {"a program with more windows than the list had started",
         [&] {
             many.emplace(testsupport::StartTestProgram({L"--crowd", L"40", L"0", L"many"}));
         },
         L"Downloads [many.8] (testprog.exe)", L""},
        {"that program ended", [&] { many.reset(); }, L"Four (testprog.exe)", L"Downloads [many.8] (testprog.exe)"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        form.NaplnCB();
        EXPECT_EQ("", BoxAgainstList(form));
        EXPECT_TRUE(Listed(form, change.listed)) << Narrow(change.listed);
        if (!change.gone.empty()) {
            EXPECT_FALSE(Listed(form, change.gone)) << Narrow(change.gone);
        }
    }
}

} // namespace
