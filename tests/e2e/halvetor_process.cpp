#include "e2e/halvetor_process.h"

#include <commctrl.h>
#include <dwmapi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "core/countdown/remembered_time.h"
#include "kit/saved_registry.h"
#include "system/screen.h"
#include "system/settings.h"

namespace e2e {

namespace {

const wchar_t kFormClass[] = L"HalvetorForm";
const std::wstring kTimeKeyPath = std::wstring(core::kRememberedTimePath) + L"\\" + core::kRememberedTimeSection;
const wchar_t* const kTimeKey = kTimeKeyPath.c_str();
const wchar_t* const kTimeValue = core::kRememberedTimeValue;
const wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
const wchar_t kLogPixels[] = L"LogPixels";
const wchar_t kWebHandlerKey[] = L"Software\\Classes\\https\\shell\\open\\command";

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

HWND FindMainWindow(DWORD processId, bool visible = true)
{
    for (HWND w : testsupport::WindowsOf(processId))
        if (ClassOf(w) == kFormClass && (::IsWindowVisible(w) || !visible))
            return w;
    return nullptr;
}

} // namespace

void EndWithDriver(HANDLE process)
{
    // Never closed: the system closes it, and so ends its members, when the driver exits.
    static const HANDLE job = [] {
        HANDLE created = ::CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        ::SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
        return created;
    }();
    if (job)
        ::AssignProcessToJobObject(job, process);
}

testsupport::ChildProcess StartTarget(const std::vector<std::wstring>& args)
{
    auto target = testsupport::StartTestProgram(args);
    EndWithDriver(target.Handle());
    return target;
}

std::vector<std::wstring> TitlesOf(DWORD processId)
{
    std::vector<std::wstring> titles;
    for (HWND w : testsupport::TestWindowsOf(processId))
        titles.push_back(HalvetorProcess::TextOf(w));
    return titles;
}

std::optional<std::wstring> StoredTime()
{
    DWORD type = 0, size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, kTimeKey, kTimeValue, RRF_RT_ANY, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (type != REG_SZ)
        throw std::runtime_error("the stored time is no REG_SZ");
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_CURRENT_USER, kTimeKey, kTimeValue, RRF_RT_REG_SZ, nullptr, text.data(), &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    text.resize(::wcsnlen(text.c_str(), text.size()));
    return text;
}

void SetStoredTime(const std::optional<std::wstring>& text)
{
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kTimeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        throw std::runtime_error("can't open the stored time's key");
    sys::UniqueRegKey owned(key);
    LSTATUS status = ERROR_SUCCESS;
    if (text)
        status = ::RegSetValueExW(key, kTimeValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                                  static_cast<DWORD>((text->size() + 1) * sizeof(wchar_t)));
    else if ((status = ::RegDeleteValueW(key, kTimeValue)) == ERROR_FILE_NOT_FOUND)
        status = ERROR_SUCCESS;
    if (status != ERROR_SUCCESS)
        throw std::runtime_error("can't write the stored time");
}

StoredTimeKept::StoredTimeKept() : saved_(kit::SaveRegistry({{kTimeKeyPath, kTimeValue}})) {}

StoredTimeKept::~StoredTimeKept()
{
    const std::wstring trouble = kit::PutBackRegistry(saved_);
    if (!trouble.empty())
        ADD_FAILURE() << "the stored time not put back as found: " << testsupport::Narrow(trouble);
}

std::wstring LocaleTimeText(WORD hours, WORD minutes, WORD seconds)
{
    SYSTEMTIME time{2020, 1, 3, 1, hours, minutes, seconds, 0};
    wchar_t text[64] = {};
    const int length = ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, nullptr, text, 64);
    if (length <= 0)
        throw std::runtime_error("GetTimeFormatW failed");
    return text;
}

std::string ExitCodeText(DWORD code)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

RECT VisibleFrame(HWND window)
{
    RECT frame{};
    // Where the window manager draws no frame of its own, the rectangle is the frame.
    if (FAILED(::DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof(frame))))
        ::GetWindowRect(window, &frame);
    return frame;
}

POINT RefreshButtonMiddle(HWND form)
{
    RECT client{};
    ::GetClientRect(form, &client);
    int dpi = core::kDesignDpi;
    for (int d = core::kDesignDpi / 2; d <= core::kDesignDpi * 5; ++d) {
        if (core::FormLayoutFor(d).clientWidth == client.right) {
            dpi = d;
            break;
        }
    }
    return testsupport::Middle(core::FormLayoutFor(dpi).refreshButton);
}

ScopedLogPixels::ScopedLogPixels(DWORD dpi)
{
    DWORD value = 0, size = sizeof(value);
    if (::RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, RRF_RT_REG_DWORD, nullptr, &value, &size)
        == ERROR_SUCCESS)
        before_ = value;
    if (::RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, REG_DWORD, &dpi, sizeof(dpi)) != ERROR_SUCCESS)
        throw std::runtime_error("can't set the display scale");
}

ScopedLogPixels::~ScopedLogPixels()
{
    if (before_)
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, REG_DWORD, &*before_, sizeof(DWORD));
    else
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels);
}

namespace {

std::optional<std::wstring> DefaultValue(HKEY root, const wchar_t* key)
{
    wchar_t text[1024] = {};
    DWORD size = sizeof(text);
    if (::RegGetValueW(root, key, nullptr, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(text);
}

void SetDefaultValue(HKEY root, const wchar_t* key, const std::wstring& text)
{
    if (::RegSetKeyValueW(root, key, nullptr, REG_SZ, text.c_str(),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)))
        != ERROR_SUCCESS)
        throw std::runtime_error("can't register the browser's stand-in");
}

} // namespace

BrowserStandIn::BrowserStandIn()
{
    wchar_t directory[MAX_PATH] = {}, file[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, directory);
    ::GetTempFileNameW(directory, L"hlv", 0, file);
    file_ = file;
    // Wine's shell reads the handlers from the machine's classes only; the
    // prefix is the tests' own.
    before_ = DefaultValue(HKEY_LOCAL_MACHINE, kWebHandlerKey);
    SetDefaultValue(HKEY_LOCAL_MACHINE, kWebHandlerKey,
                    L"\"" + testsupport::BinDirectory() + L"testprog.exe\" --record \"" + file_ + L"\" \"%1\"");
}

BrowserStandIn::~BrowserStandIn()
{
    try {
        if (before_)
            SetDefaultValue(HKEY_LOCAL_MACHINE, kWebHandlerKey, *before_);
        else
            ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kWebHandlerKey, nullptr);
    } catch (...) {
        // Nothing better to do in a destructor than leave the stand-in registered.
    }
    ::DeleteFileW(file_.c_str());
}

std::vector<std::wstring> BrowserStandIn::Opened() const
{
    std::vector<std::wstring> lines;
    sys::UniqueHandle<sys::FileHandleTraits> in(::CreateFileW(
        file_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!in)
        return lines;
    std::wstring text(4096, L'\0');
    DWORD read = 0;
    ::ReadFile(in.get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
    text.resize(read / sizeof(wchar_t));
    for (size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::vector<std::wstring> BrowserStandIn::WaitForOpened(size_t count, DWORD milliseconds) const
{
    testsupport::PumpUntil([&] { return Opened().size() >= count; }, milliseconds);
    return Opened();
}

std::wstring HalvetorProcess::ExePath()
{
    std::wstring path(32768, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(L"HALVETOR_EXE", path.data(), static_cast<DWORD>(path.size()));
    path.resize(length < path.size() ? length : 0);
    if (path.empty())
        path = testsupport::BinDirectory() + L"..\\..\\Halvetor.exe";
    wchar_t full[MAX_PATH] = {};
    const DWORD fullLength = ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    return fullLength > 0 && fullLength < MAX_PATH ? std::wstring(full) : path;
}

HalvetorProcess::HalvetorProcess(const std::vector<std::wstring>& args) : process_(ExePath(), args)
{
    WaitForWindow(true);
    WaitForList();
}

HalvetorProcess::HalvetorProcess(WORD showCommand) : process_(ExePath(), {}, showCommand)
{
    WaitForWindow(showCommand != SW_HIDE);
}

void HalvetorProcess::WaitForWindow(bool visible)
{
    EndWithDriver(process_.Handle());
    ::WaitForInputIdle(process_.Handle(), kPatience);
    testsupport::PumpUntil([&] { return !process_.Running() || (main_ = FindMainWindow(Id(), visible)) != nullptr; },
                           kPatience);
    if (!main_)
        throw std::runtime_error("Halvetor's main window did not appear");
}

void HalvetorProcess::WaitForList() const
{
    // The list is filled as the window is shown; it always holds Halvetor itself.
    if (!testsupport::PumpUntil([&] { return SendToList(CB_GETCOUNT, 0, 0) > 0; }, kPatience))
        throw std::runtime_error("Halvetor's program list stayed empty");
}

void HalvetorProcess::Show(int showCommand) const
{
    ::ShowWindowAsync(main_, showCommand);
}

std::wstring HalvetorProcess::TextOf(HWND window)
{
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

int HalvetorProcess::Dpi() const
{
    return sys::WindowsScreen().WindowDpi(main_);
}

RECT HalvetorProcess::ClientRect() const
{
    RECT r{};
    ::GetClientRect(main_, &r);
    return r;
}

std::vector<ChildWindow> HalvetorProcess::Children() const
{
    std::vector<ChildWindow> children;
    for (HWND w = ::GetWindow(main_, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        RECT r{};
        ::GetWindowRect(w, &r);
        ::MapWindowPoints(HWND_DESKTOP, main_, reinterpret_cast<POINT*>(&r), 2);
        children.push_back({w, ClassOf(w), TextOf(w), r, static_cast<DWORD>(::GetWindowLongW(w, GWL_STYLE))});
    }
    return children;
}

ChildWindow HalvetorProcess::Child(const std::wstring& className) const
{
    const auto children = Children();
    const auto found = std::find_if(children.begin(), children.end(),
                                    [&](const ChildWindow& c) { return c.className == className; });
    if (found == children.end())
        throw std::runtime_error("Halvetor has no " + testsupport::Narrow(className) + " window");
    return *found;
}

LRESULT HalvetorProcess::SendToList(UINT message, WPARAM wParam, LPARAM lParam) const
{
    HWND list = Child(WC_COMBOBOXW).handle;
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(list, message, wParam, lParam, SMTO_ABORTIFHUNG, kPatience, &result))
        throw std::runtime_error("Halvetor's program list does not answer");
    return static_cast<LRESULT>(result);
}

std::vector<std::wstring> HalvetorProcess::Entries() const
{
    std::vector<std::wstring> entries;
    const auto count = SendToList(CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = SendToList(CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length == CB_ERR)
            break; // the list changed under us; the caller reads it again
        // Room for the longest entry there can be: a rebuild between the two
        // messages may put a longer one at this index, and the text is copied
        // across whole, whatever room there is.
        constexpr size_t kLongestEntry = 1024;
        std::wstring text(std::max(static_cast<size_t>(length), kLongestEntry) + 1, L'\0');
        const auto copied = SendToList(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(copied == CB_ERR ? 0 : static_cast<size_t>(copied));
        entries.push_back(text);
    }
    return entries;
}

int HalvetorProcess::Selection() const
{
    return static_cast<int>(SendToList(CB_GETCURSEL, 0, 0));
}

bool HalvetorProcess::Lists(const std::wstring& entry) const
{
    const auto entries = Entries();
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

bool HalvetorProcess::WaitUntilListed(const std::wstring& entry, DWORD milliseconds) const
{
    return testsupport::PumpUntil([&] { return Lists(entry); }, milliseconds);
}

int HalvetorProcess::IndexOf(const std::wstring& entry) const
{
    const auto entries = Entries();
    const auto found = std::find(entries.begin(), entries.end(), entry);
    return found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
}

void HalvetorProcess::Select(int index) const
{
    if (SendToList(CB_SETCURSEL, static_cast<WPARAM>(index), 0) != index && index >= 0)
        throw std::runtime_error("Halvetor's list has no entry " + std::to_string(index));
    // What the list tells its window when the user picks an entry.
    HWND list = Child(WC_COMBOBOXW).handle;
    DWORD_PTR result = 0;
    const WPARAM picked = MAKEWPARAM(::GetDlgCtrlID(list), CBN_SELCHANGE);
    if (!::SendMessageTimeoutW(main_, WM_COMMAND, picked, reinterpret_cast<LPARAM>(list), SMTO_ABORTIFHUNG, kPatience,
                               &result))
        throw std::runtime_error("Halvetor does not answer");
}

std::wstring HalvetorProcess::PickerText() const
{
    HWND picker = Child(DATETIMEPICK_CLASSW).handle;
    wchar_t text[64] = {};
    DWORD_PTR copied = 0;
    if (!::SendMessageTimeoutW(picker, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                               kPatience, &copied))
        throw std::runtime_error("Halvetor's picker does not answer");
    return std::wstring(text, std::min<size_t>(copied, std::size(text) - 1));
}

void HalvetorProcess::PressStart() const
{
    HWND button = Child(WC_BUTTONW).handle;
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kPatience, &result))
        throw std::runtime_error("Halvetor's start button does not answer");
}

void HalvetorProcess::PressKey(HWND target, WORD key) const
{
    // As the keyboard delivers it: to the window with the focus, through Halvetor's message loop.
    const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    ::PostMessageW(target, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
    ::PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | (3u << 30)));
}

void HalvetorProcess::ClickRefresh() const
{
    // Where the button is at the scale Halvetor runs at: a machine's own may be any.
    Click(RefreshButtonMiddle(main_));
}

void HalvetorProcess::Click(POINT clientPoint) const
{
    const LPARAM at = MAKELPARAM(clientPoint.x, clientPoint.y);
    ::PostMessageW(main_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(main_, WM_LBUTTONUP, 0, at);
}

void HalvetorProcess::Close() const
{
    ::PostMessageW(main_, WM_CLOSE, 0, 0);
}

} // namespace e2e
