#pragma once
// The system's processes: their names and creation times, and ending one.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/process_list.h"
#include "system/unique_handle.h"

namespace sys {

// The system's processes. A process once read is kept open (its id can't
// go to another while a handle is open) and its facts cached until it exits:
// each query about another process costs a round trip under Wine. Its handle
// is closed as soon as it exits, whatever loop runs the window's messages
// then (a message box's, a menu's, a move's): on Windows a handle keeps an
// exited process's object, and with it its exe, which then can't be deleted
// or replaced. A thread-pool wait on each open process posts the notice;
// nothing runs while none exits. The first path buffer has the size given,
// so that a test can make it small and exercise the retry a long path needs.
class SystemProcesses final : public core::ProcessList {
public:
    explicit SystemProcesses(unsigned firstPathChars = MAX_PATH) : firstPathChars_(firstPathChars) {}
    core::ProcessTable Known() override;
    core::ProcessFacts Facts(core::ProcessId id) override;
    core::EndAccess Access(core::ProcessId id) override;
    core::RunState Watch(const core::ProcessIdentity& process) override;
    core::EndResult Terminate(const core::ProcessIdentity& process) override;
    void TellExitsTo(std::uintptr_t window, std::uint32_t message) override;
    void LetGoOfExited() override;

    // The two ways to read a process's path, each alone.
    std::wstring ImageName(HANDLE process) const;
    std::wstring MainModulePath(HANDLE process) const;

    // The exit waits alive in this process, of every SystemProcesses together.
    static std::size_t LiveExitWaitCount();

private:
    // Where exits are posted; read by the pool's threads.
    struct ExitNotices {
        std::atomic<HWND> window{nullptr};
        std::atomic<UINT> message{0};
    };

    // A thread-pool wait on one open process. Its callback only marks the
    // exit and posts the notice; the wait is cancelled, and a callback under
    // way waited for, before the handle it waits on is closed. The callback
    // gets a number, not the wait: it looks the wait up among the live ones,
    // or does nothing.
    class ExitWait {
    public:
        ExitWait(core::ProcessId id, HANDLE process, const ExitNotices& notices);
        ExitWait(const ExitWait&) = delete;
        ExitWait& operator=(const ExitWait&) = delete;
        ~ExitWait();
        explicit operator bool() const { return wait_ != nullptr; }
        bool Exited() const { return exited_.load(); }

    private:
        static VOID CALLBACK Signalled(PTP_CALLBACK_INSTANCE, PVOID number, PTP_WAIT, TP_WAIT_RESULT);

        const ExitNotices& notices_;
        const core::ProcessId id_; // posted with the notice
        std::atomic<bool> exited_{false};
        std::uintptr_t number_ = 0;
        PTP_WAIT wait_ = nullptr;
    };

    struct Held {
        UniqueProcess process; // SYNCHRONIZE: whether it still runs
        core::ProcessFacts facts;
        std::unique_ptr<ExitWait> wait; // last, so that it is destroyed before the handle
        Held(UniqueProcess p, core::ProcessFacts f, std::unique_ptr<ExitWait> w)
            : process(std::move(p)), facts(std::move(f)), wait(std::move(w))
        {
        }
        Held(Held&&) = default;
        // Assigned member by member, the handle would close under its wait.
        Held& operator=(Held&&) = delete;
    };

    // The exe names of processes that can't be opened, from one snapshot per listing.
    std::wstring NameOfUnopened(core::ProcessId id);
    // False when no wait can be made: then it is not kept, and is read again next time.
    bool Hold(core::ProcessId id, UniqueProcess process, const core::ProcessFacts& facts);

    unsigned firstPathChars_;
    ExitNotices notices_; // before held_: it outlives every wait
    std::unordered_map<core::ProcessId, Held> held_;
    std::optional<std::unordered_map<core::ProcessId, std::wstring>> namesOfUnopened_;
};

} // namespace sys
