#pragma once
// A drop-down list without typing, which drops down when the user types.
#include <windows.h>

#include <string>

#include "ui/kit/win_control.h"

namespace ui::kit {

class TComboBox : public TWinControl {
public:
    void Create(HWND parent, int id);
    void Clear();
    int AddItem(const std::wstring& text);
    // Inserts at index, moving the entries from there down one; negative when the box can't add it.
    int InsertItem(int index, const std::wstring& text);
    void DeleteItem(int index);
    int ItemCount() const;
    std::wstring ItemText(int index) const;
    int ItemIndex() const;
    void SetItemIndex(int index);
    void SetItemHeight(int height);
    // How many entries the open list shows at least.
    void SetVisibleItems(int count);
    // The closed box's height, its frame included.
    void SetClosedHeight(int height);
    void SetDroppedWidth(int width);
    int DroppedWidth() const;
    bool AutoDropDown = false;

protected:
    void BeforeMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class ComboUpdate;
    // No redrawing while many entries are added.
    void BeginUpdate();
    void EndUpdate();
};

// Turns a box's redrawing off for a scope.
class ComboUpdate {
public:
    explicit ComboUpdate(TComboBox& box) : box_(box) { box_.BeginUpdate(); }
    ComboUpdate(const ComboUpdate&) = delete;
    ComboUpdate& operator=(const ComboUpdate&) = delete;
    ~ComboUpdate() { box_.EndUpdate(); }

private:
    TComboBox& box_;
};

} // namespace ui::kit
