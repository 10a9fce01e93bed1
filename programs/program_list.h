#pragma once
// The program list: one entry per titled top-level window, and beside it the
// id of the process that owns the window.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls.h"

namespace programs {

// Slot i belongs to entry i of the list.
extern std::vector<std::uint32_t> ProcessIds;
extern std::uint32_t ProcessIdCount;
// What identifies the process instance behind ProcessIds[i]: its creation
// time, or nothing when it could not be read. Ids are reused by the system.
extern std::vector<std::optional<std::uint64_t>> ProcessStarts;

// Seams for faults the tests can't provoke under Wine.
struct ProgramListServices {
    BOOL(WINAPI* enumWindows)(WNDENUMPROC, LPARAM) = ::EnumWindows;
    HANDLE(WINAPI* openProcess)(DWORD, BOOL, DWORD) = ::OpenProcess;
};

struct ProcessFacts {
    std::wstring imagePath;
    std::optional<std::uint64_t> creationTime;
};

// The image path and creation time of a process, each empty when unreadable.
ProcessFacts QueryProcess(DWORD processId, const ProgramListServices& services = {});
std::wstring ExePathFromPid(DWORD processId, const ProgramListServices& services = {});
std::optional<std::uint64_t> ProcessCreationTime(HANDLE process);

// Clears the box and the table and fills both from the system's windows.
// Returns false when the enumeration failed; entries added before stay.
bool RebuildProgramList(platform::TComboBox& box, const ProgramListServices& services = {});

BOOL CALLBACK ListWindowProc(HWND window, LPARAM rebuild);

// Seams that let tests watch every font and DC the fitting takes.
struct DropDownWidthServices {
    HFONT(WINAPI* createFont)(const LOGFONTW*) = ::CreateFontIndirectW;
    HDC(WINAPI* getDC)(HWND) = ::GetDC;
    int(WINAPI* releaseDC)(HWND, HDC) = ::ReleaseDC;
};

// Widens the drop-down part to the widest entry plus a scroll bar allowance;
// the closed box keeps its size.
void FitDropDownWidth(platform::TComboBox& box, int width, const DropDownWidthServices& services = {});

} // namespace programs
