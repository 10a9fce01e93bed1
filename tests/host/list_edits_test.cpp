// The box's update as edits: applied to the box's entries they give the new
// list, and they are fewer than filling the box anew, or the box is filled anew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/programs/list_edits.h"

namespace {

using core::EditKind;
using core::ProgramList;

ProgramList Entries(const std::vector<std::wstring>& texts)
{
    ProgramList list;
    for (const auto& text : texts)
        list.push_back({text, text, {}});
    return list;
}

std::vector<std::wstring> Numbered(size_t count, const std::wstring& prefix = L"w")
{
    std::vector<std::wstring> texts;
    for (size_t i = 0; i < count; ++i)
        texts.push_back(prefix + std::to_wstring(i));
    return texts;
}

// The box as a plain list of texts, edited as the window edits its box.
std::vector<std::wstring> Applied(std::vector<std::wstring> box, const core::ListUpdate& update,
                                  const std::vector<std::wstring>& fresh)
{
    if (update.refill)
        return fresh;
    for (const auto& edit : update.edits) {
        switch (edit.kind) {
        case EditKind::Replace:
            box.at(edit.index) = fresh.at(edit.index);
            break;
        case EditKind::Insert:
            EXPECT_LE(edit.index, box.size());
            box.insert(box.begin() + static_cast<std::ptrdiff_t>(edit.index), fresh.at(edit.index));
            break;
        case EditKind::Remove:
            box.erase(box.begin() + static_cast<std::ptrdiff_t>(edit.index));
            break;
        }
    }
    return box;
}

std::vector<std::wstring> With(std::vector<std::wstring> texts, size_t at, const std::wstring& text)
{
    texts.insert(texts.begin() + static_cast<std::ptrdiff_t>(at), text);
    return texts;
}

std::vector<std::wstring> Without(std::vector<std::wstring> texts, size_t at, size_t count = 1)
{
    texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(at),
                texts.begin() + static_cast<std::ptrdiff_t>(at + count));
    return texts;
}

std::vector<std::wstring> Retitled(std::vector<std::wstring> texts, size_t at)
{
    texts.at(at) += L" (renamed)";
    return texts;
}

TEST(ListEdits, TurnTheBoxIntoTheNewListWithFewerStepsThanFillingItAnew)
{
    const auto ten = Numbered(10);
    const auto many = Numbered(5000);
    struct Case {
        const char* what;
        std::vector<std::wstring> shown, fresh;
        bool refill;
        size_t edits;
    } cases[] = {
        {"nothing changed", ten, ten, false, 0},
        {"one title changed", ten, Retitled(ten, 4), false, 1},
        {"an entry added at the head", ten, With(ten, 0, L"new"), false, 1},
        {"an entry added in the middle", ten, With(ten, 5, L"new"), false, 1},
        {"an entry added at the tail", ten, With(ten, 10, L"new"), false, 1},
        {"an entry removed at the head", ten, Without(ten, 0), false, 1},
        {"entries removed in the middle", ten, Without(ten, 3, 3), false, 3},
        {"the last entry removed", ten, Without(ten, 9), false, 1},
        {"a title changed and an entry added beside it", ten, With(Retitled(ten, 4), 5, L"new"), false, 2},
        {"everything changed", ten, Numbered(10, L"other"), true, 0},
        {"an empty box", {}, ten, true, 0},
        {"an empty list", ten, {}, true, 0},
        {"both empty", {}, {}, false, 0},
        {"a list of 5,000, one title changed", many, Retitled(many, 2500), false, 1},
        {"a list of 5,000, a window opened at the head", many, With(many, 0, L"new"), false, 1},
        {"a list of 5,000 after a list of 2 others", Numbered(2, L"other"), many, true, 0},
        {"a list of 5,000 after its first 2", Numbered(2), many, false, 4998},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto update = core::UpdateFor(Entries(c.shown), Entries(c.fresh));
        EXPECT_EQ(c.refill, update.refill);
        EXPECT_EQ(c.edits, update.edits.size());
        EXPECT_EQ(c.refill || c.edits, !update.Unchanged());
        EXPECT_TRUE(Applied(c.shown, update, c.fresh) == c.fresh);
    }
}

} // namespace
