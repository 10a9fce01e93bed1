#include "system/process_list.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "system/modules.h"
#include "system/process_times.h"

namespace sys {

namespace {

using ModuleFileNameFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);

constexpr DWORD kLongPathBuffer = 32'768; // the longest path there is, with its NUL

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

// A zero wait, not the exit code: a program may exit with STILL_ACTIVE's code.
// The handle needs SYNCHRONIZE: without it the wait fails.
bool HasExited(HANDLE process)
{
    return ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

// For a process that allows no wait: any exit code but that one is an exit.
bool ExitCodeTellsExit(HANDLE process)
{
    DWORD code = STILL_ACTIVE;
    return ::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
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
std::optional<bool> InSnapshot(core::ProcessId id, DWORD& error)
{
    bool found = false;
    if (!WalkSnapshot([&](const PROCESSENTRY32W& entry) { found = found || entry.th32ProcessID == id; }, error))
        return std::nullopt;
    return found;
}

// The exit waits alive now, each by a number of its own. Wine's wait thread
// may still run a callback for a signal it saw before its wait was
// cancelled and closed, after the wait is gone; Windows runs none. A
// callback looks its wait up here, under the lock the wait's destructor
// takes too. Never destroyed: no late callback can outlive it.
class LiveExitWaits {
public:
    static LiveExitWaits& Get()
    {
        static auto* live = new LiveExitWaits;
        return *live;
    }
    std::uintptr_t Add(void* wait)
    {
        const Exclusive held(lock_);
        waits_.emplace(++last_, wait);
        return last_;
    }
    void Remove(std::uintptr_t number)
    {
        const Exclusive held(lock_);
        waits_.erase(number);
    }
    std::size_t Count()
    {
        const Exclusive held(lock_);
        return waits_.size();
    }
    // Calls tell(wait) under the lock; nothing once the wait has gone.
    template <typename Tell>
    void Find(std::uintptr_t number, Tell tell)
    {
        const Exclusive held(lock_);
        if (const auto found = waits_.find(number); found != waits_.end())
            tell(found->second);
    }

private:
    class Exclusive {
    public:
        explicit Exclusive(SRWLOCK& lock) : lock_(lock) { ::AcquireSRWLockExclusive(&lock_); }
        Exclusive(const Exclusive&) = delete;
        Exclusive& operator=(const Exclusive&) = delete;
        ~Exclusive() { ::ReleaseSRWLockExclusive(&lock_); }

    private:
        SRWLOCK& lock_;
    };

    SRWLOCK lock_ = SRWLOCK_INIT;
    std::unordered_map<std::uintptr_t, void*> waits_;
    std::uintptr_t last_ = 0;
};

} // namespace

SystemProcesses::ExitWait::ExitWait(core::ProcessId id, HANDLE process, const ExitNotices& notices)
    : notices_(notices),
      id_(id),
      number_(LiveExitWaits::Get().Add(this)),
      wait_(::CreateThreadpoolWait(Signalled, reinterpret_cast<PVOID>(number_), nullptr))
{
    if (wait_)
        ::SetThreadpoolWait(wait_, process, nullptr);
}

SystemProcesses::ExitWait::~ExitWait()
{
    // From here on a callback finds no wait and posts nothing.
    LiveExitWaits::Get().Remove(number_);
    if (!wait_)
        return;
    ::SetThreadpoolWait(wait_, nullptr, nullptr);
    // A callback under way only posts: this waits no longer than that.
    ::WaitForThreadpoolWaitCallbacks(wait_, TRUE);
    ::CloseThreadpoolWait(wait_);
}

std::size_t SystemProcesses::LiveExitWaitCount()
{
    return LiveExitWaits::Get().Count();
}

VOID CALLBACK SystemProcesses::ExitWait::Signalled(PTP_CALLBACK_INSTANCE, PVOID number, PTP_WAIT, TP_WAIT_RESULT)
{
    LiveExitWaits::Get().Find(reinterpret_cast<std::uintptr_t>(number), [](void* found) {
        auto& wait = *static_cast<ExitWait*>(found);
        wait.exited_.store(true);
        // The window closes it on its own thread; a destroyed window gets no post.
        if (HWND window = wait.notices_.window.load())
            ::PostMessageW(window, wait.notices_.message.load(), wait.id_, 0);
    });
}

void SystemProcesses::TellExitsTo(std::uintptr_t window, std::uint32_t message)
{
    notices_.message.store(message);
    notices_.window.store(reinterpret_cast<HWND>(window));
}

core::ProcessTable SystemProcesses::Known()
{
    // A listing begins: names of processes that can't be opened are read anew.
    namesOfUnopened_.reset();
    // An exit may be posted but not yet handled.
    LetGoOfExited();
    core::ProcessTable table;
    for (const auto& [id, held] : held_)
        table.emplace(id, held.facts);
    return table;
}

void SystemProcesses::LetGoOfExited()
{
    // Its facts are dropped with the handle: once that is closed, its id may be reused.
    std::erase_if(held_, [](const auto& held) { return held.second.wait->Exited(); });
}

bool SystemProcesses::Hold(core::ProcessId id, UniqueProcess process, const core::ProcessFacts& facts)
{
    auto wait = std::make_unique<ExitWait>(id, process.get(), notices_);
    if (!*wait)
        return false;
    // One kept before under the id is removed whole, its wait before its handle.
    held_.erase(id);
    held_.emplace(id, Held{std::move(process), facts, std::move(wait)});
    return true;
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

core::ProcessFacts SystemProcesses::Facts(core::ProcessId id)
{
    // The image name needs the least access and reads no memory of the
    // other process; the module query is the fallback where it fails.
    core::ProcessFacts facts;
    UniqueProcess limited(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id));
    const bool holdable = static_cast<bool>(limited);
    if (!limited)
        limited.reset(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (limited) {
        facts.imagePath = ImageName(limited.get());
        facts.creationTime = ProcessCreationTime(limited.get());
    }
    if (facts.imagePath.empty() || !facts.creationTime) {
        const UniqueProcess process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id));
        if (process) {
            if (facts.imagePath.empty())
                facts.imagePath = MainModulePath(process.get());
            if (!facts.creationTime)
                facts.creationTime = ProcessCreationTime(process.get());
        }
    }
    // Windows opens many processes to no standard user (the window manager's
    // among them): their names come from a snapshot, which opens nothing.
    if (facts.imagePath.empty())
        facts.imagePath = NameOfUnopened(id);
    // Kept open only while it runs and once all its facts are read; else read again next time.
    if (holdable && !facts.imagePath.empty() && facts.creationTime) {
        try {
            Hold(id, std::move(limited), facts);
        } catch (...) {
            // out of memory: read again next time
        }
    }
    return facts;
}

std::wstring SystemProcesses::NameOfUnopened(core::ProcessId id)
{
    if (!namesOfUnopened_) {
        namesOfUnopened_.emplace();
        DWORD error = ERROR_SUCCESS;
        // Without a snapshot the name stays unknown: nothing to report.
        WalkSnapshot(
            [&](const PROCESSENTRY32W& entry) { namesOfUnopened_->emplace(entry.th32ProcessID, entry.szExeFile); },
            error);
    }
    const auto found = namesOfUnopened_->find(id);
    return found == namesOfUnopened_->end() ? std::wstring() : found->second;
}

core::EndAccess SystemProcesses::Access(core::ProcessId id)
{
    core::EndAccess access;
    // The rights the end itself needs in any case.
    const UniqueProcess process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    if (!process)
        access.error = ::GetLastError();
    const UniqueProcess query(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    access.readable = static_cast<bool>(query);
    if (query)
        access.creationTime = ProcessCreationTime(query.get());
    return access;
}

core::RunState SystemProcesses::Watch(const core::ProcessIdentity& identity)
{
    auto held = held_.find(identity.id);
    if (held == held_.end()) {
        Facts(identity.id);
        held = held_.find(identity.id);
    }
    if (held != held_.end()) {
        if (HasExited(held->second.process.get())) {
            held_.erase(held);
            return core::RunState::Gone;
        }
        return core::IsTheChosen(identity, held->second.facts.creationTime) ? core::RunState::Running
                                                                            : core::RunState::Gone;
    }
    // Facts could not keep it open: its exit can't be posted, only checked.
    // On Windows an exited process that another handle keeps open can't be
    // kept any more (its image name is gone): the check waits on it, where
    // the process allows that.
    UniqueProcess process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, identity.id));
    const bool waitable = static_cast<bool>(process);
    if (!process && ::GetLastError() != ERROR_INVALID_PARAMETER)
        process.reset(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, identity.id));
    if (!process)
        return ::GetLastError() == ERROR_INVALID_PARAMETER ? core::RunState::Gone : core::RunState::Unknown;
    const bool exited = waitable ? HasExited(process.get()) : ExitCodeTellsExit(process.get());
    if (exited || !core::IsTheChosen(identity, ProcessCreationTime(process.get())))
        return core::RunState::Gone;
    return core::RunState::Unknown;
}

core::EndResult SystemProcesses::Terminate(const core::ProcessIdentity& chosen)
{
    DWORD error = ERROR_SUCCESS;
    const auto running = InSnapshot(chosen.id, error);
    if (!running)
        return {core::EndStage::SnapshotFailed, error};
    if (!*running)
        return {core::EndStage::NotRunning};

    UniqueProcess process(
        ::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, chosen.id));
    bool queryable = true;
    if (!process) {
        error = ::GetLastError();
        // Without a listed creation time there is nothing to compare: the id decides.
        if (error != ERROR_INVALID_PARAMETER && !chosen.creationTime) {
            process.reset(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, chosen.id));
            if (!process)
                error = ::GetLastError();
            // Without PROCESS_QUERY_LIMITED_INFORMATION: neither its times nor its name.
            queryable = false;
        }
        if (!process)
            return {core::EndStage::OpenFailed, error};
    }
    const auto created = queryable ? ProcessCreationTime(process.get()) : std::nullopt;
    if (!core::IsTheChosen(chosen, created))
        return {core::EndStage::OtherProcess};
    // Ending only begins with the call: a program stuck in a driver lives on.
    // Kept open, so that its exit is posted like any other.
    core::EndResult result{core::EndStage::Ended};
    if (!::TerminateProcess(process.get(), 0)) {
        error = ::GetLastError();
        // It also fails for a process that is already exiting.
        result = {core::EndStage::TerminateFailed, error, HasExited(process.get())};
    }
    if (!held_.contains(chosen.id)) {
        core::ProcessFacts facts{queryable ? ImageName(process.get()) : std::wstring(), created};
        try {
            Hold(chosen.id, std::move(process), facts);
        } catch (...) {
            // out of memory: the next Watch checks for its exit
        }
    }
    return result;
}

} // namespace sys
