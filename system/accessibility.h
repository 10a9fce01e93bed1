#pragma once
// Names for screen readers on controls that have no text of their own.
#include <windows.h>

#include <string>

namespace platform {

// Annotates the window's own accessible object with a name. Where the
// system can't (no accessibility server, or not implemented), nothing happens.
void SetAccessibleName(HWND window, const std::wstring& name) noexcept;

} // namespace platform
