#pragma once
// Names for screen readers on controls that have no text of their own.
#include <windows.h>

#include <string>

namespace sys {

class AccessibleNames {
public:
    virtual ~AccessibleNames() = default;
    // A name for screen readers on a control that has no text of its own.
    virtual void SetAccessibleName(HWND control, const std::wstring& name) = 0;
};

// Through the accessibility server: the window's own accessible object is
// annotated. Where the system can't (no accessibility server, or not
// implemented), nothing happens.
class WindowsAccessibleNames final : public AccessibleNames {
public:
    void SetAccessibleName(HWND control, const std::wstring& name) override;
};

} // namespace sys
