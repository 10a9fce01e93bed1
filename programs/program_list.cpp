#include "programs/program_list.h"

#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <unordered_map>

#include "platform/unique_handle.h"
#include "programs/entry_text.h"

namespace programs {

namespace {

constexpr int kTitleBuffer = 255; // titles are cut to 254 characters
constexpr DWORD kPathBuffer = MAX_PATH;
constexpr DWORD kLongPathBuffer = 32'768; // the longest path there is, with its NUL

constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004L);
constexpr LONG kBufferTooSmall = static_cast<LONG>(0xC0000023L);
constexpr ULONG kFirstProcessListSize = 256 * 1024;

// Windows that stand in for another program's window. Only windows of these
// two system programs are asked their class: that is one more call each.
const wchar_t kFrameHost[] = L"ApplicationFrameHost.exe";
const wchar_t kFrameClass[] = L"ApplicationFrameWindow";
const wchar_t kAppWindowClass[] = L"Windows.UI.Core.CoreWindow";
const wchar_t kWindowManager[] = L"dwm.exe";
const wchar_t kGhostClass[] = L"Ghost";

std::wstring MainModulePath(platform::System& system, HANDLE process)
{
    std::wstring path(kPathBuffer, L'\0');
    DWORD length = system.MainModuleFileName(process, path.data(), kPathBuffer);
    // A path that fills the buffer may have been cut.
    if (length >= kPathBuffer - 1) {
        path.assign(kLongPathBuffer, L'\0');
        length = system.MainModuleFileName(process, path.data(), kLongPathBuffer);
    }
    path.resize(std::min<size_t>(length, path.size()));
    return path;
}

// Works for 64-bit processes too, whose modules a 32-bit caller can't read.
std::wstring FullImageName(platform::System& system, HANDLE process)
{
    for (DWORD capacity : {kPathBuffer, kLongPathBuffer}) {
        std::wstring path(capacity, L'\0');
        DWORD size = capacity;
        if (system.QueryFullProcessImageName(process, path.data(), &size)) {
            path.resize(std::min<size_t>(size, capacity));
            return path;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            break;
    }
    return {};
}

using ProcessTable = std::unordered_map<DWORD, ProcessFacts>;

// Every process's image file name and creation time, from one call; empty
// when the call fails.
ProcessTable SystemProcesses(platform::System& system)
{
    ProcessTable table;
    std::unique_ptr<std::byte[]> buffer;
    ULONG size = kFirstProcessListSize;
    ULONG filled = 0;
    LONG status = kInfoLengthMismatch;
    // Processes may start between two tries: each new try gets room to spare.
    for (int attempt = 0; attempt < 8 && (status == kInfoLengthMismatch || status == kBufferTooSmall); ++attempt) {
        buffer = std::make_unique_for_overwrite<std::byte[]>(size);
        filled = 0;
        status = system.QuerySystemInformation(SystemProcessInformation, buffer.get(), size, &filled);
        if (status >= 0)
            filled = std::min(filled == 0 ? size : filled, size);
        size = std::max(size * 2, filled + filled / 4);
    }
    if (status < 0)
        return table;
    for (size_t offset = 0; offset + sizeof(SYSTEM_PROCESS_INFORMATION) <= filled;) {
        const auto& record = *reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.get() + offset);
        const auto id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(record.UniqueProcessId));
        // A record without a name is asked again process by process.
        if (record.ImageName.Buffer && record.ImageName.Length > 0)
            table.emplace(id, ProcessFacts{std::wstring(record.ImageName.Buffer,
                                                         record.ImageName.Length / sizeof(wchar_t)),
                                           static_cast<std::uint64_t>(record.CreateTime.QuadPart)});
        if (record.NextEntryOffset == 0)
            break;
        offset += record.NextEntryOffset;
    }
    return table;
}

bool SameName(const std::wstring& name, const wchar_t* other)
{
    return ::CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), other, -1, TRUE) == CSTR_EQUAL;
}

bool HasClass(HWND window, const wchar_t* name)
{
    wchar_t className[64] = {};
    const int length = ::GetClassNameW(window, className, 64);
    return length > 0 && SameName(std::wstring(className, static_cast<size_t>(length)), name);
}

// One rebuild: what the system's process list said, what each process told
// us beside it, and the entries so far.
struct Rebuild {
    platform::System& system;
    ProcessTable processes;
    ProgramList entries;
    std::exception_ptr failure;

    // Processes missing from the system's list are asked one by one.
    const ProcessFacts& Facts(DWORD processId)
    {
        auto found = processes.find(processId);
        if (found == processes.end())
            found = processes.emplace(processId, QueryProcess(system, processId)).first;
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

ProcessFacts QueryProcess(platform::System& system, DWORD processId)
{
    // The image name needs the least access and reads no memory of the
    // other process; the module query is the fallback where it fails.
    ProcessFacts facts;
    platform::UniqueProcess limited(system.OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, processId));
    if (limited) {
        facts.imagePath = FullImageName(system, limited.get());
        facts.creationTime = ProcessCreationTime(limited.get());
    }
    if (facts.imagePath.empty() || !facts.creationTime) {
        platform::UniqueProcess process(
            system.OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, processId));
        if (process) {
            if (facts.imagePath.empty())
                facts.imagePath = MainModulePath(system, process.get());
            if (!facts.creationTime)
                facts.creationTime = ProcessCreationTime(process.get());
        }
    }
    return facts;
}

std::wstring ExePathFromPid(platform::System& system, DWORD processId)
{
    return QueryProcess(system, processId).imagePath;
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
        rebuild.system.WindowProcessId(window, &processId);
        // No owner: the window went away while the list was being built.
        if (processId == 0)
            return TRUE;
        const ProcessFacts* facts = &rebuild.Facts(processId);

        const std::wstring owner = FileNamePart(facts->imagePath);
        // The stand-in for a hung program's window; that window itself is listed.
        if (SameName(owner, kWindowManager) && HasClass(window, kGhostClass))
            return TRUE;
        // A store app's frame: the app is the process of the window inside it.
        if (SameName(owner, kFrameHost) && HasClass(window, kFrameClass)) {
            processId = 0;
            if (HWND app = ::FindWindowExW(window, nullptr, kAppWindowClass, nullptr))
                rebuild.system.WindowProcessId(app, &processId);
            // An empty frame is left over from an app that was suspended or closed.
            if (processId == 0)
                return TRUE;
            facts = &rebuild.Facts(processId);
        }

        std::wstring shown(title, static_cast<size_t>(length));
        std::wstring text = EntryText(shown, facts->imagePath);
        rebuild.entries.push_back({std::move(shown), std::move(text), processId, facts->creationTime});
        return TRUE;
    } catch (...) {
        // No exception may cross EnumWindows: it is rethrown after it returns.
        rebuild.failure = std::current_exception();
        return FALSE;
    }
}

ProgramList BuildProgramList(platform::System& system, bool& listed)
{
    Rebuild rebuild{system, SystemProcesses(system), {}, nullptr};
    listed = system.EnumWindows(ListWindowProc, reinterpret_cast<LPARAM>(&rebuild)) != FALSE;
    if (rebuild.failure)
        std::rethrow_exception(rebuild.failure);
    return std::move(rebuild.entries);
}

} // namespace programs
