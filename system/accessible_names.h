#pragma once
// Names for screen readers, as a role.
#include <windows.h>

#include <string>

namespace platform {

class AccessibleNames {
public:
    virtual ~AccessibleNames() = default;
    // A name for screen readers on a control that has no text of its own.
    virtual void SetAccessibleName(HWND control, const std::wstring& name) = 0;
};

} // namespace platform
