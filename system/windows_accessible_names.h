#pragma once
// Names for screen readers through the accessibility server.
#include <windows.h>

#include <string>

#include "system/accessible_names.h"

namespace platform {

class WindowsAccessibleNames final : public AccessibleNames {
public:
    void SetAccessibleName(HWND control, const std::wstring& name) override;
};

} // namespace platform
