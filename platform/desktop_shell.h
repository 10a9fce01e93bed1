#pragma once
// The shell of the user's desktop, reached from this process: what it starts
// runs at the desktop's rights, not at ours.
#include <string>

namespace platform {

// Opens an address as the desktop's shell would; false where there is no
// desktop shell to ask (no Explorer running) or it refused. COM must be
// initialised on the calling thread.
bool OpenThroughDesktop(const std::wstring& address) noexcept;

// Whether this process's token is the full one of an administrator (UAC's
// "run as administrator"), not a filtered or a standard user's.
bool ProcessRunsElevated() noexcept;

} // namespace platform
