#include "ui/kit/combo_box.h"

#include <commctrl.h>

namespace ui::kit {

void TComboBox::Create(HWND parent, int id)
{
    CreateChild(WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, parent, id);
}

void TComboBox::BeforeMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_CHAR && AutoDropDown && !::SendMessageW(handle_, CB_GETDROPPEDSTATE, 0, 0) && wParam != VK_RETURN
        && wParam != VK_ESCAPE && wParam != VK_TAB)
        ::SendMessageW(handle_, CB_SHOWDROPDOWN, TRUE, 0);
}

void TComboBox::Clear()
{
    ::SendMessageW(handle_, CB_RESETCONTENT, 0, 0);
}

int TComboBox::AddItem(const std::wstring& text)
{
    return static_cast<int>(::SendMessageW(handle_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

int TComboBox::InsertItem(int index, const std::wstring& text)
{
    return static_cast<int>(
        ::SendMessageW(handle_, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str())));
}

void TComboBox::DeleteItem(int index)
{
    ::SendMessageW(handle_, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void TComboBox::BeginUpdate()
{
    ::SendMessageW(handle_, WM_SETREDRAW, FALSE, 0);
}

void TComboBox::EndUpdate()
{
    ::SendMessageW(handle_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(handle_, nullptr, TRUE);
}

int TComboBox::ItemCount() const
{
    return static_cast<int>(::SendMessageW(handle_, CB_GETCOUNT, 0, 0));
}

std::wstring TComboBox::ItemText(int index) const
{
    const auto length = ::SendMessageW(handle_, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR)
        return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const auto copied = ::SendMessageW(handle_, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == CB_ERR ? 0 : static_cast<size_t>(copied));
    return text;
}

int TComboBox::ItemIndex() const
{
    return static_cast<int>(::SendMessageW(handle_, CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index)
{
    ::SendMessageW(handle_, CB_SETCURSEL, index, 0);
}

void TComboBox::SetItemHeight(int height)
{
    ::SendMessageW(handle_, CB_SETITEMHEIGHT, 0, height);
}

void TComboBox::SetVisibleItems(int count)
{
    ::SendMessageW(handle_, CB_SETMINVISIBLE, static_cast<WPARAM>(count), 0);
}

void TComboBox::SetClosedHeight(int height)
{
    const auto closed = [this] {
        RECT r{};
        ::GetWindowRect(handle_, &r);
        return static_cast<int>(r.bottom - r.top);
    };
    auto field = ::SendMessageW(handle_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    if (field == CB_ERR)
        return;
    // Corrected by what the box then shows: Wine reads the field back two higher than set.
    for (int pass = 0; pass < 2 && closed() != height; ++pass) {
        field += height - closed();
        if (field <= 0)
            return;
        ::SendMessageW(handle_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

void TComboBox::SetDroppedWidth(int width)
{
    ::SendMessageW(handle_, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

int TComboBox::DroppedWidth() const
{
    return static_cast<int>(::SendMessageW(handle_, CB_GETDROPPEDWIDTH, 0, 0));
}

} // namespace ui::kit
