#include "system/windows_accessible_names.h"

#include "system/accessibility.h"

namespace platform {

void WindowsAccessibleNames::SetAccessibleName(HWND control, const std::wstring& name)
{
    platform::SetAccessibleName(control, name);
}

} // namespace platform
