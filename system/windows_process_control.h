#pragma once
// The DLL search and the message loop's end.
#include <windows.h>

#include "system/process_control.h"

namespace platform {

class WindowsProcessControl final : public ProcessControl {
public:
    void LoadDllsOnlyFromSystem() override;
    void Terminate() override;
};

} // namespace platform
