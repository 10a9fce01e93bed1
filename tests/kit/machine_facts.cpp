#include "kit/machine_facts.h"

#include <windows.h>

#include "system/modules.h"
#include "system/unique_handle.h"

namespace kit {

namespace {

struct VersionNumbers {
    ULONG size, major, minor, build, platform;
    wchar_t servicePack[128];
};

// A value of the system's version key, in its 64-bit view also from the 32-bit runner.
bool CurrentVersionValue(const wchar_t* name, DWORD flags, void* data, DWORD size)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                        KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key)
        != ERROR_SUCCESS)
        return false;
    sys::UniqueRegKey owned(key);
    return ::RegGetValueW(key, nullptr, name, flags, nullptr, data, &size) == ERROR_SUCCESS;
}

std::wstring CurrentVersionText(const wchar_t* name)
{
    wchar_t text[256] = {};
    return CurrentVersionValue(name, RRF_RT_REG_SZ, text, sizeof(text)) ? text : L"";
}

DWORD CurrentVersionNumber(const wchar_t* name)
{
    DWORD value = 0;
    return CurrentVersionValue(name, RRF_RT_REG_DWORD, &value, sizeof(value)) ? value : 0;
}

std::wstring WindowsLine()
{
    // The version as the system has it: GetVersionEx answers what a program's manifest allows.
    using RtlGetVersionFn = LONG(WINAPI*)(VersionNumbers*);
    VersionNumbers version{sizeof(VersionNumbers), 0, 0, 0, 0, {}};
    if (const auto get = sys::SystemFunction<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion"))
        get(&version);
    std::wstring product = CurrentVersionText(L"ProductName");
    // Windows 11 still names itself Windows 10 there.
    if (version.build >= 22000 && product.rfind(L"Windows 10", 0) == 0)
        product.replace(0, 10, L"Windows 11");
    std::wstring release = CurrentVersionText(L"DisplayVersion");
    if (release.empty())
        release = CurrentVersionText(L"ReleaseId");
    std::wstring line = L"Windows: " + (product.empty() ? L"Windows" : product);
    if (!release.empty())
        line += L" " + release;
    line += L", version " + std::to_wstring(version.major) + L"." + std::to_wstring(version.minor) + L", build "
            + std::to_wstring(version.build);
    if (const DWORD revision = CurrentVersionNumber(L"UBR"))
        line += L"." + std::to_wstring(revision);
    using WineVersionFn = const char*(CDECL*)();
    if (const auto wine = sys::SystemFunction<WineVersionFn>(L"ntdll.dll", "wine_get_version")) {
        const std::string wineVersion = wine();
        line += L" (Wine " + std::wstring(wineVersion.begin(), wineVersion.end()) + L")";
    }
    return line;
}

std::wstring BitnessLine()
{
    switch (NativeMachine()) {
    case IMAGE_FILE_MACHINE_AMD64:
        return L"Bitness: 64-bit Windows, x64 processor";
    case 0xAA64: // IMAGE_FILE_MACHINE_ARM64
        return L"Bitness: 64-bit Windows, ARM64 processor";
    case IMAGE_FILE_MACHINE_I386:
        return L"Bitness: 32-bit Windows, x86 processor";
    default:
        return L"Bitness: machine type " + std::to_wstring(NativeMachine());
    }
}

std::wstring ElevationLine()
{
    HANDLE token = nullptr;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return L"Administrator: unknown";
    sys::UniqueKernelHandle owned(token);
    if (!::GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size))
        return L"Administrator: unknown";
    return elevation.TokenIsElevated ? L"Administrator: yes, the kit runs elevated"
                                     : L"Administrator: no, the kit runs with the user's own rights";
}

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM found)
{
    reinterpret_cast<std::vector<HMONITOR>*>(found)->push_back(monitor);
    return TRUE;
}

std::vector<std::wstring> MonitorLines()
{
    std::vector<HMONITOR> monitors;
    ::EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    std::vector<std::wstring> lines{L"Monitors: " + std::to_wstring(monitors.size())};
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    sys::SystemLibrary shcore(L"shcore.dll");
    const auto dpiForMonitor = shcore.Function<GetDpiForMonitorFn>("GetDpiForMonitor");
    sys::WindowDC screen(nullptr);
    const int systemDpi = ::GetDeviceCaps(screen.get(), LOGPIXELSX);
    for (size_t i = 0; i < monitors.size(); ++i) {
        MONITORINFOEXW info{};
        info.cbSize = sizeof(info);
        ::GetMonitorInfoW(monitors[i], &info);
        UINT dpi = static_cast<UINT>(systemDpi), unused = 0;
        const bool own = dpiForMonitor
                         && SUCCEEDED(dpiForMonitor(monitors[i], 0 /* MDT_EFFECTIVE_DPI */, &dpi, &unused));
        const std::wstring number = L"  " + std::to_wstring(i + 1);
        lines.push_back(number + ((info.dwFlags & MONITORINFOF_PRIMARY) ? L" (primary)" : L"") + L": "
                        + std::to_wstring(info.rcMonitor.right - info.rcMonitor.left) + L" x "
                        + std::to_wstring(info.rcMonitor.bottom - info.rcMonitor.top) + L" pixels at "
                        + std::to_wstring(info.rcMonitor.left) + L"," + std::to_wstring(info.rcMonitor.top) + L", "
                        + std::to_wstring(dpi) + L" dpi (" + std::to_wstring((dpi * 100 + 48) / 96) + L" %)"
                        + (own ? L"" : L", the system's scale"));
    }
    lines.push_back(L"System scale: " + std::to_wstring(systemDpi) + L" dpi");
    return lines;
}

std::wstring LocaleText(const wchar_t* locale, LCTYPE type)
{
    wchar_t text[128] = {};
    return ::GetLocaleInfoEx(locale, type, text, 128) > 0 ? text : L"?";
}

std::vector<std::wstring> LocaleLines()
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    ::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    wchar_t interfaceName[LOCALE_NAME_MAX_LENGTH] = {};
    ::LCIDToLocaleName(::GetUserDefaultUILanguage(), interfaceName, LOCALE_NAME_MAX_LENGTH, 0);
    const bool twentyFour = LocaleText(name, LOCALE_ITIME) == L"1";
    return {
        L"Locale: " + std::wstring(name) + L" (" + LocaleText(name, LOCALE_SENGLISHDISPLAYNAME)
            + L"), Windows' language " + interfaceName,
        L"Time format: " + LocaleText(name, LOCALE_STIMEFORMAT) + L" (" + (twentyFour ? L"24" : L"12")
            + L"-hour clock, separator \"" + LocaleText(name, LOCALE_STIME) + L"\"), short date "
            + LocaleText(name, LOCALE_SSHORTDATE),
    };
}

std::wstring DateLine()
{
    SYSTEMTIME local{}, utc{};
    ::GetLocalTime(&local);
    ::GetSystemTime(&utc);
    FILETIME localFile{}, utcFile{};
    ::SystemTimeToFileTime(&local, &localFile);
    ::SystemTimeToFileTime(&utc, &utcFile);
    const auto ticks = [](const FILETIME& f) {
        return static_cast<long long>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
    };
    // Rounded to the quarter hour: the two readings lie a moment apart.
    const long long minutes = (ticks(localFile) - ticks(utcFile)) / 600'000'000;
    const long long offset = (minutes >= 0 ? minutes + 7 : minutes - 7) / 15 * 15;
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    ::GetDynamicTimeZoneInformation(&zone);
    const auto two = [](long long n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); };
    const long long whole = offset < 0 ? -offset : offset;
    return L"Date and time: " + std::to_wstring(local.wYear) + L"-" + two(local.wMonth) + L"-" + two(local.wDay) + L" "
           + two(local.wHour) + L":" + two(local.wMinute) + L":" + two(local.wSecond) + L", UTC"
           + (offset < 0 ? L"-" : L"+") + two(whole / 60) + L":" + two(whole % 60) + L" (" + zone.TimeZoneKeyName
           + L")";
}

} // namespace

unsigned short NativeMachine()
{
    // Windows 10 1709 on; before it, no Windows ran on ARM.
    using IsWow64Process2Fn = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
    USHORT process = 0, native = 0;
    if (const auto wow64 = sys::SystemFunction<IsWow64Process2Fn>(L"kernel32.dll", "IsWow64Process2");
        wow64 && wow64(::GetCurrentProcess(), &process, &native) && native != 0)
        return native;
    SYSTEM_INFO info{};
    ::GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? IMAGE_FILE_MACHINE_AMD64
                                                                       : IMAGE_FILE_MACHINE_I386;
}

std::vector<std::wstring> MachineFacts()
{
    std::vector<std::wstring> facts{WindowsLine(), BitnessLine(), ElevationLine()};
    for (auto& line : MonitorLines())
        facts.push_back(std::move(line));
    for (auto& line : LocaleLines())
        facts.push_back(std::move(line));
    facts.push_back(DateLine());
    return facts;
}

} // namespace kit
