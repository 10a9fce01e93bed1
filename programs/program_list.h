#pragma once
// The program list: one entry per titled top-level window, with the process
// behind it.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/system.h"
#include "programs/program_entry.h"

namespace programs {

struct ProcessFacts {
    std::wstring imagePath; // a full path, or only the file name
    std::optional<std::uint64_t> creationTime;
};

// The image path and creation time of a process, each empty when unreadable.
ProcessFacts QueryProcess(platform::System& system, DWORD processId);
std::wstring ExePathFromPid(platform::System& system, DWORD processId);
std::optional<std::uint64_t> ProcessCreationTime(HANDLE process);

// The entries for the system's windows as they are now. listed is false when
// the enumeration failed; the entries found before the failure are kept.
ProgramList BuildProgramList(platform::System& system, bool& listed);

BOOL CALLBACK ListWindowProc(HWND window, LPARAM rebuild);

} // namespace programs
