#pragma once
// The consoles of Windows itself.
#include "core/console_list.h"

namespace platform {

// Asks a console by attaching to it for the one question, through its
// window's owner. Halvetor has no console of its own; one it was given is
// never left for another's.
class SystemConsoles final : public ConsoleList {
public:
    std::optional<std::vector<ProcessId>> Attached(WindowId window, ProcessId owner) override;
};

} // namespace platform
