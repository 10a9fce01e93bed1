#include "core/programs/list_edits.h"

#include <algorithm>

namespace core {

ListUpdate UpdateFor(const ProgramList& shown, const ProgramList& fresh)
{
    const std::size_t common = std::min(shown.size(), fresh.size());
    std::size_t head = 0;
    while (head < common && shown[head].text == fresh[head].text)
        ++head;
    std::size_t tail = 0;
    while (tail < common - head && shown[shown.size() - 1 - tail].text == fresh[fresh.size() - 1 - tail].text)
        ++tail;
    const std::size_t removed = shown.size() - head - tail;
    const std::size_t added = fresh.size() - head - tail;

    ListUpdate update;
    if (removed == 0 && added == 0)
        return update;
    // A replacement costs a removal and an insertion: either way the box
    // takes removed + added steps, against one per entry when filled anew.
    if (removed + added >= fresh.size()) {
        update.refill = true;
        return update;
    }
    const std::size_t replaced = std::min(removed, added);
    update.edits.reserve(removed + added - replaced);
    for (std::size_t i = head; i < head + replaced; ++i)
        update.edits.push_back({EditKind::Replace, i});
    for (std::size_t i = replaced; i < removed; ++i)
        update.edits.push_back({EditKind::Remove, head + replaced});
    for (std::size_t i = head + replaced; i < head + added; ++i)
        update.edits.push_back({EditKind::Insert, i});
    return update;
}

} // namespace core
