#include "programs/program_list.h"

#include <exception>
#include <unordered_map>

#include "platform/unique_handle.h"
#include "programs/entry_text.h"

namespace programs {

std::vector<std::uint32_t> ProcessIds;
std::uint32_t ProcessIdCount = 0;
std::vector<std::optional<std::uint64_t>> ProcessStarts;

namespace {

constexpr int kTitleBuffer = 255; // titles are cut to 254 characters
constexpr DWORD kPathBuffer = MAX_PATH;

using GetModuleFileNameExFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);

// PSAPI is loaded at first use and kept; a failed load is tried again next time.
GetModuleFileNameExFn ModuleFileNameFunction()
{
    static platform::UniqueModule psapi;
    static GetModuleFileNameExFn function = nullptr;
    if (!function) {
        if (!psapi)
            psapi.reset(::LoadLibraryW(L"psapi.dll"));
        if (psapi)
            function = reinterpret_cast<GetModuleFileNameExFn>(
                reinterpret_cast<void*>(::GetProcAddress(psapi.get(), "GetModuleFileNameExW")));
    }
    return function;
}

std::wstring MainModulePath(HANDLE process)
{
    const auto function = ModuleFileNameFunction();
    if (!function)
        return {};
    wchar_t buffer[kPathBuffer] = {};
    return function(process, nullptr, buffer, kPathBuffer) > 0 ? std::wstring(buffer) : std::wstring();
}

// Works for 64-bit processes too, whose modules a 32-bit caller can't read.
std::wstring FullImageName(HANDLE process)
{
    wchar_t buffer[kPathBuffer] = {};
    DWORD size = kPathBuffer;
    return ::QueryFullProcessImageNameW(process, 0, buffer, &size) ? std::wstring(buffer, size) : std::wstring();
}

// One rebuild: the box being filled and what each process told us so far.
struct Rebuild {
    platform::TComboBox& box;
    const ProgramListServices& services;
    std::unordered_map<DWORD, ProcessFacts> facts;
    std::exception_ptr failure;

    const ProcessFacts& Facts(DWORD processId)
    {
        auto found = facts.find(processId);
        if (found == facts.end())
            found = facts.emplace(processId, QueryProcess(processId, services)).first;
        return found->second;
    }
};

} // namespace

std::optional<std::uint64_t> ProcessCreationTime(HANDLE process)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user))
        return std::nullopt;
    return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

ProcessFacts QueryProcess(DWORD processId, const ProgramListServices& services)
{
    // The image name needs the least access and reads no memory of the
    // other process; the module query is the fallback where it fails.
    ProcessFacts facts;
    platform::UniqueProcess limited(services.openProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (limited) {
        facts.imagePath = FullImageName(limited.get());
        facts.creationTime = ProcessCreationTime(limited.get());
    }
    if (facts.imagePath.empty() || !facts.creationTime) {
        platform::UniqueProcess process(
            services.openProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
        if (process) {
            if (facts.imagePath.empty())
                facts.imagePath = MainModulePath(process.get());
            if (!facts.creationTime)
                facts.creationTime = ProcessCreationTime(process.get());
        }
    }
    return facts;
}

std::wstring ExePathFromPid(DWORD processId, const ProgramListServices& services)
{
    return QueryProcess(processId, services).imagePath;
}

BOOL CALLBACK ListWindowProc(HWND window, LPARAM rebuildContext)
{
    auto& rebuild = *reinterpret_cast<Rebuild*>(rebuildContext);
    try {
        wchar_t title[kTitleBuffer] = {};
        const int length = ::GetWindowTextW(window, title, kTitleBuffer);
        // Untitled windows are skipped before their process is asked anything.
        if (length <= 0)
            return TRUE;
        DWORD processId = 0;
        ::GetWindowThreadProcessId(window, &processId);
        const ProcessFacts& facts = rebuild.Facts(processId);

        rebuild.box.AddItem(EntryText(std::wstring(title, static_cast<size_t>(length)), facts.imagePath));
        ProcessIds.resize(ProcessIdCount + 1);
        ProcessStarts.resize(ProcessIdCount + 1);
        ProcessIds[ProcessIdCount] = processId;
        ProcessStarts[ProcessIdCount] = facts.creationTime;
        ++ProcessIdCount;
        return TRUE;
    } catch (...) {
        // No exception may cross EnumWindows: it is rethrown after it returns.
        rebuild.failure = std::current_exception();
        return FALSE;
    }
}

bool RebuildProgramList(platform::TComboBox& box, const ProgramListServices& services)
{
    box.Clear();
    ProcessIdCount = 0;
    Rebuild rebuild{box, services, {}, nullptr};
    BOOL listed = FALSE;
    {
        platform::ComboUpdate update(box);
        listed = services.enumWindows(ListWindowProc, reinterpret_cast<LPARAM>(&rebuild));
    }
    if (rebuild.failure)
        std::rethrow_exception(rebuild.failure);
    // Keep the table exactly as long as the list, whatever happened.
    ProcessIds.resize(ProcessIdCount);
    ProcessStarts.resize(ProcessIdCount);
    return listed != FALSE;
}

} // namespace programs
