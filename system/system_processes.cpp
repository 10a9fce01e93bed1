#include "system/system_processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstddef>

#include "system/modules.h"

namespace platform {

namespace {

using ModuleFileNameFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);

constexpr DWORD kLongPathBuffer = 32'768; // the longest path there is, with its NUL
// How long an ended program may take to be gone.
constexpr DWORD kEndWaitMs = 5000;
// How often the processes held beyond one wait's are looked at.
constexpr DWORD kLookAtTheRestMs = 1000;

std::optional<std::uint64_t> CreationTime(HANDLE process)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user))
        return std::nullopt;
    return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

DWORD ModuleFileName(HANDLE process, wchar_t* path, DWORD size)
{
    // kernel32 has it from Windows 7 on; psapi only before.
    static const auto fromKernel = SystemFunction<ModuleFileNameFn>(L"kernel32.dll", "K32GetModuleFileNameExW");
    if (fromKernel)
        return fromKernel(process, nullptr, path, size);
    static SystemLibrary psapi(L"psapi.dll");
    const auto fromPsapi = psapi.Function<ModuleFileNameFn>("GetModuleFileNameExW");
    return fromPsapi ? fromPsapi(process, nullptr, path, size) : 0;
}

// A wait, not the exit code: a program may exit with the code that means "still active".
bool HasExited(HANDLE process, DWORD waitMs)
{
    return ::WaitForSingleObject(process, waitMs) == WAIT_OBJECT_0;
}

// Every process in a snapshot of all of them, visited in turn; false, with
// the system's error, when there is no snapshot.
template <typename Visit>
bool WalkSnapshot(Visit visit, DWORD& error)
{
    const UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        error = ::GetLastError();
        return false;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    // A snapshot of all processes holds this one at least.
    if (!::Process32FirstW(snapshot.get(), &entry)) {
        error = ::GetLastError();
        return false;
    }
    for (BOOL more = TRUE; more; more = ::Process32NextW(snapshot.get(), &entry))
        visit(entry);
    return true;
}

// Whether a process with the id is in a snapshot of all of them; none when
// the snapshot can't be had. The walk runs to the end, also after the match.
std::optional<bool> InSnapshot(ProcessId id, DWORD& error)
{
    bool found = false;
    if (!WalkSnapshot([&](const PROCESSENTRY32W& entry) { found = found || entry.th32ProcessID == id; }, error))
        return std::nullopt;
    return found;
}

} // namespace

ProcessTable SystemProcesses::Known()
{
    // A listing begins: names of processes that can't be opened are read anew.
    namesOfUnopened_.reset();
    // The loop lets go of those that exit, but it may not have run since.
    LetGoOfExited();
    ProcessTable table;
    for (const Held& held : held_)
        table.emplace(held.id, held.facts);
    return table;
}

void SystemProcesses::LetGoOfExited()
{
    // One look takes up to 64 at once: each look is a round trip under Wine,
    // and mostly none has exited.
    lastLook_ = ::GetTickCount64();
    for (size_t from = 0; from < handles_.size();) {
        const auto count = static_cast<DWORD>(std::min<size_t>(MAXIMUM_WAIT_OBJECTS, handles_.size() - from));
        const DWORD woken = ::WaitForMultipleObjects(count, handles_.data() + from, FALSE, 0);
        if (woken >= WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + count) {
            const size_t gone = from + (woken - WAIT_OBJECT_0);
            LetGo(gone); // the look goes on from the same place
        } else {
            from += count; // none of these has exited (or the look failed: looked at next time)
        }
    }
}

void SystemProcesses::LetGo(size_t index)
{
    // Its facts go with the handle: once let go, its id may go to another process.
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(index));
    handles_.erase(handles_.begin() + static_cast<std::ptrdiff_t>(index));
}

void SystemProcesses::Hold(ProcessId id, UniqueProcess process, const ProcessFacts& facts)
{
    const auto same = std::find_if(held_.begin(), held_.end(), [&](const Held& held) { return held.id == id; });
    if (same != held_.end()) {
        handles_[static_cast<size_t>(same - held_.begin())] = process.get();
        *same = Held{id, std::move(process), facts};
        return;
    }
    // Room in both first: they stay in step whatever fails.
    held_.reserve(held_.size() + 1);
    handles_.reserve(handles_.size() + 1);
    handles_.push_back(process.get());
    held_.push_back(Held{id, std::move(process), facts});
}

LoopWait SystemProcesses::Waits()
{
    // The processes beyond what one wait takes are looked at each second:
    // chained waits would need threads of their own, each closing what it
    // waits on. The second counts from the last look, not from the last
    // message: a timer more frequent would put the look off for ever.
    const size_t waited = std::min(handles_.size(), kMaxLoopWaits);
    DWORD timeoutMs = INFINITE;
    if (handles_.size() > waited) {
        const ULONGLONG since = ::GetTickCount64() - lastLook_;
        timeoutMs = since >= kLookAtTheRestMs ? 0 : static_cast<DWORD>(kLookAtTheRestMs - since);
    }
    return {std::span<const HANDLE>(handles_.data(), waited), timeoutMs};
}

void SystemProcesses::Woken(std::optional<size_t> signalled)
{
    if (signalled && *signalled < handles_.size())
        LetGo(*signalled);
    else
        LetGoOfExited();
}

std::wstring SystemProcesses::ImageName(HANDLE process) const
{
    // Works for 64-bit processes too, whose modules a 32-bit caller can't read.
    for (DWORD capacity : {static_cast<DWORD>(firstPathChars_), kLongPathBuffer}) {
        std::wstring path(capacity, L'\0');
        DWORD size = capacity;
        if (::QueryFullProcessImageNameW(process, 0, path.data(), &size)) {
            path.resize(std::min<size_t>(size, capacity));
            return path;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            break;
    }
    return {};
}

std::wstring SystemProcesses::MainModulePath(HANDLE process) const
{
    std::wstring path(firstPathChars_, L'\0');
    DWORD length = ModuleFileName(process, path.data(), firstPathChars_);
    // A path that fills the buffer may have been cut.
    if (length >= firstPathChars_ - 1) {
        path.assign(kLongPathBuffer, L'\0');
        length = ModuleFileName(process, path.data(), kLongPathBuffer);
    }
    path.resize(std::min<size_t>(length, path.size()));
    return path;
}

ProcessFacts SystemProcesses::Facts(ProcessId id)
{
    // The image name needs the least access and reads no memory of the
    // other process; the module query is the fallback where it fails.
    ProcessFacts facts;
    UniqueProcess limited(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id));
    const bool holdable = static_cast<bool>(limited);
    if (!limited)
        limited.reset(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (limited) {
        facts.imagePath = ImageName(limited.get());
        facts.creationTime = CreationTime(limited.get());
    }
    if (facts.imagePath.empty() || !facts.creationTime) {
        const UniqueProcess process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id));
        if (process) {
            if (facts.imagePath.empty())
                facts.imagePath = MainModulePath(process.get());
            if (!facts.creationTime)
                facts.creationTime = CreationTime(process.get());
        }
    }
    // Windows opens many processes to no standard user (the window manager's
    // among them): their names come from a snapshot, which opens nothing.
    if (facts.imagePath.empty())
        facts.imagePath = NameOfUnopened(id);
    // Held only while it runs and once its facts are whole; else asked again next time.
    if (holdable && !facts.imagePath.empty() && facts.creationTime) {
        try {
            Hold(id, std::move(limited), facts);
        } catch (...) {
            // out of memory: asked again next time
        }
    }
    return facts;
}

std::wstring SystemProcesses::NameOfUnopened(ProcessId id)
{
    if (!namesOfUnopened_) {
        namesOfUnopened_.emplace();
        DWORD error = ERROR_SUCCESS;
        // Without a snapshot the name stays unknown: nothing to report.
        WalkSnapshot([&](const PROCESSENTRY32W& entry) { namesOfUnopened_->emplace(entry.th32ProcessID, entry.szExeFile); },
                     error);
    }
    const auto found = namesOfUnopened_->find(id);
    return found == namesOfUnopened_->end() ? std::wstring() : found->second;
}

EndAccess SystemProcesses::Access(ProcessId id)
{
    EndAccess access;
    // The rights the end itself needs in any case.
    const UniqueProcess process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    if (!process)
        access.error = ::GetLastError();
    const UniqueProcess query(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    access.readable = static_cast<bool>(query);
    if (query)
        access.creationTime = CreationTime(query.get());
    return access;
}

EndResult SystemProcesses::End(const ProcessIdentity& chosen)
{
    DWORD error = ERROR_SUCCESS;
    const auto running = InSnapshot(chosen.id, error);
    if (!running)
        return {EndStage::SnapshotFailed, error};
    if (!*running)
        return {EndStage::NotRunning};

    UniqueProcess process(
        ::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, chosen.id));
    if (!process) {
        error = ::GetLastError();
        // Without a listed creation time there is nothing to compare: the id decides.
        if (error != ERROR_INVALID_PARAMETER && !chosen.creationTime) {
            process.reset(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, chosen.id));
            if (!process)
                error = ::GetLastError();
        }
        if (!process)
            return {EndStage::OpenFailed, error};
    }
    if (!IsTheChosen(chosen, CreationTime(process.get())))
        return {EndStage::OtherProcess};
    // Ending only begins with the call: a program stuck in a driver lives on.
    if (::TerminateProcess(process.get(), 0))
        return {HasExited(process.get(), kEndWaitMs) ? EndStage::Ended : EndStage::StillRunning};
    error = ::GetLastError();
    // Refused also to one that is already on its way out: give it the same while.
    return {EndStage::TerminateFailed, error, HasExited(process.get(), kEndWaitMs)};
}

} // namespace platform
