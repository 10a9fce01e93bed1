#include "core/programs/program_list.h"

#include <algorithm>

#include "core/programs/entry_text.h"
#include "core/text_compare.h"

namespace core {

namespace {

// Windows that show another program's window.
const wchar_t kFrameHost[] = L"ApplicationFrameHost.exe";
const wchar_t kFrameClass[] = L"ApplicationFrameWindow";
const wchar_t kWindowManager[] = L"dwm.exe";
const wchar_t kGhostClass[] = L"Ghost";

bool Runs(const ProcessFacts& facts, const wchar_t* program)
{
    return SameTextIgnoringCase(FileNamePart(facts.imagePath), program);
}

const ProcessFacts& FactsOf(const ProcessTable& processes, ProcessId id)
{
    static const ProcessFacts unknown;
    const auto found = processes.find(id);
    return found == processes.end() ? unknown : found->second;
}

bool StandsIn(const TitledWindow& window, const ProcessTable& processes)
{
    const ProcessFacts& owner = FactsOf(processes, window.owner);
    return Runs(owner, kWindowManager) || Runs(owner, kFrameHost);
}

} // namespace

std::vector<ProcessId> HostsOfOtherWindows(const ProcessTable& processes)
{
    std::vector<ProcessId> hosts;
    for (const auto& [id, facts] : processes)
        if (Runs(facts, kWindowManager) || Runs(facts, kFrameHost))
            hosts.push_back(id);
    std::sort(hosts.begin(), hosts.end());
    return hosts;
}

ProgramList BuildProgramList(const TitledWindows& windows, const ProcessTable& processes)
{
    ProgramList entries;
    std::vector<bool> fromFrame;
    for (const TitledWindow& window : windows.windows) {
        // No title, or no owner: the window went away while the list was built.
        if (window.title.empty() || window.owner == 0)
            continue;
        ProcessId owner = window.owner;
        const ProcessFacts& ownerFacts = FactsOf(processes, owner);
        const std::wstring className = window.details ? window.details->className : std::wstring();
        // The window manager's ghost of a hung program's window; that window itself is listed.
        if (Runs(ownerFacts, kWindowManager) && SameTextIgnoringCase(className, kGhostClass))
            continue;
        // A store app's frame: the app is the process of the window inside it.
        if (Runs(ownerFacts, kFrameHost) && SameTextIgnoringCase(className, kFrameClass)) {
            owner = window.details->appOwner;
            // An empty frame is left over from an app that was suspended or closed.
            if (owner == 0)
                continue;
        }
        const ProcessFacts& facts = FactsOf(processes, owner);
        entries.push_back(
            {window.title, EntryText(window.title, facts.imagePath), {owner, facts.creationTime}, window.window});
        fromFrame.push_back(owner != window.owner);
    }
    // A minimised store app's window may be listed by itself beside its frame:
    // the frame's entry then says nothing more.
    ProgramList kept;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto alone = [&](size_t j) {
            return !fromFrame[j] && entries[j].title == entries[i].title
                   && SameProcess(entries[j].process, entries[i].process);
        };
        bool twice = false;
        for (size_t j = 0; fromFrame[i] && j < entries.size() && !twice; ++j)
            twice = j != i && alone(j);
        if (!twice)
            kept.push_back(std::move(entries[i]));
    }
    return kept;
}

Listing ReadProgramList(WindowList& windows, ProcessList& processes)
{
    ProcessTable table = processes.Known();
    TitledWindows found = windows.Titled(HostsOfOtherWindows(table));
    // Processes not known yet are read one at a time, each once.
    const auto know = [&](ProcessId id) {
        if (id != 0 && !table.contains(id))
            table.emplace(id, processes.Facts(id));
    };
    for (TitledWindow& window : found.windows) {
        know(window.owner);
        if (!window.details && StandsIn(window, table))
            window.details = windows.Details(window.window);
        if (window.details)
            know(window.details->appOwner);
    }
    return {BuildProgramList(found, table), found.complete};
}

} // namespace core
