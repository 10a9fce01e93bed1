#include "core/console_list.h"

namespace core {

std::vector<ProcessId> WholeProcessList(const std::function<std::uint32_t(ProcessId*, std::uint32_t)>& list)
{
    std::vector<ProcessId> ids(16);
    for (;;) {
        const std::uint32_t count = list(ids.data(), static_cast<std::uint32_t>(ids.size()));
        // A buffer too small is left untouched; the count returned is what it needs.
        if (count <= ids.size()) {
            ids.resize(count);
            return ids;
        }
        ids.assign(count + 8, 0);
    }
}

} // namespace core
