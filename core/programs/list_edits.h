#pragma once
// The list box's update as edits: a refresh mostly finds the windows it found
// before, and putting only what changed into the box saves the box a round of
// work per entry. No Windows header here.
#include <cstddef>
#include <vector>

#include "core/programs/program_entry.h"

namespace core {

enum class EditKind {
    Replace, // the box's entry at index gets the new list's entry at index
    Insert,  // the new list's entry at index goes in before the box's entry at index
    Remove,  // the box's entry at index goes
};

struct ListEdit {
    EditKind kind = EditKind::Replace;
    std::size_t index = 0; // in the box as it stands when the edit is made
};

struct ListUpdate {
    // Filling the box anew takes no more steps than editing it.
    bool refill = false;
    // In order; entries not named are kept. Empty with refill.
    std::vector<ListEdit> edits;

    bool Unchanged() const { return !refill && edits.empty(); }
};

// What turns the box's entries (shown) into the new list's (fresh), by text.
// The entries both start and end with are kept; those between are replaced
// in place, then the rest removed or inserted.
ListUpdate UpdateFor(const ProgramList& shown, const ProgramList& fresh);

} // namespace core
