#include "core/programs/entry_text.h"

namespace core {

std::wstring FileNamePart(const std::wstring& path)
{
    const auto last = path.find_last_of(L"\\:");
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

std::wstring EntryText(const std::wstring& title, const std::wstring& imagePath)
{
    return title + L" (" + FileNamePart(imagePath) + L")";
}

} // namespace core
