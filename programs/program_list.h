#pragma once
// The program list: one entry per titled top-level window, with the process
// behind it.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "programs/program_entry.h"

namespace programs {

using QuerySystemInformationFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
using ModuleFileNameFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);

// Seams for faults the tests can't provoke under Wine.
struct ProgramListServices {
    BOOL(WINAPI* enumWindows)(WNDENUMPROC, LPARAM) = ::EnumWindows;
    DWORD(WINAPI* windowProcessId)(HWND, LPDWORD) = ::GetWindowThreadProcessId;
    // NtQuerySystemInformation from ntdll when null.
    QuerySystemInformationFn querySystemInformation = nullptr;
    HANDLE(WINAPI* openProcess)(DWORD, BOOL, DWORD) = ::OpenProcess;
    BOOL(WINAPI* queryFullImageName)(HANDLE, DWORD, LPWSTR, PDWORD) = ::QueryFullProcessImageNameW;
    // GetModuleFileNameExW from psapi when null.
    ModuleFileNameFn moduleFileName = nullptr;
};

struct ProcessFacts {
    std::wstring imagePath; // a full path, or only the file name
    std::optional<std::uint64_t> creationTime;
};

// The image path and creation time of a process, each empty when unreadable.
ProcessFacts QueryProcess(DWORD processId, const ProgramListServices& services = {});
std::wstring ExePathFromPid(DWORD processId, const ProgramListServices& services = {});
std::optional<std::uint64_t> ProcessCreationTime(HANDLE process);

// The entries for the system's windows as they are now. listed is false when
// the enumeration failed; the entries found before the failure are kept.
ProgramList BuildProgramList(const ProgramListServices& services, bool& listed);

BOOL CALLBACK ListWindowProc(HWND window, LPARAM rebuild);

} // namespace programs
