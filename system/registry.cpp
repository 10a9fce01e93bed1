#include "system/registry.h"

#include <vector>

#include "core/error.h"

namespace sys {

TRegIniFile TRegIniFile::Create(HKEY root, const std::wstring& path)
{
    TRegIniFile file;
    if (::RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                          file.key_.put(), nullptr)
        != ERROR_SUCCESS)
        file.key_.release(); // not a key after a failed call: nothing to close
    return file;
}

TRegIniFile TRegIniFile::Open(HKEY root, const std::wstring& path)
{
    TRegIniFile file;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, file.key_.put()) != ERROR_SUCCESS)
        file.key_.release(); // not a key after a failed call: nothing to close
    return file;
}

void TRegIniFile::WriteString(const std::wstring& section, const std::wstring& ident, const std::wstring& value)
{
    UniqueRegKey sub;
    if (!key_
        || ::RegCreateKeyExW(key_.get(), section.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             sub.put(), nullptr)
               != ERROR_SUCCESS) {
        sub.release(); // not a key after a failed call: nothing to close
        throw core::Error(core::FormatMessageText(L"Failed to create key %s", section));
    }
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    if (::RegSetValueExW(sub.get(), ident.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes)
        != ERROR_SUCCESS)
        throw core::Error(core::FormatMessageText(L"Failed to set data for '%s'", ident));
}

std::optional<std::wstring> TRegIniFile::ReadString(const std::wstring& section, const std::wstring& ident)
{
    UniqueRegKey sub;
    if (!key_ || ::RegOpenKeyExW(key_.get(), section.c_str(), 0, KEY_READ, sub.put()) != ERROR_SUCCESS) {
        sub.release(); // not a key after a failed call: nothing to close
        return std::nullopt;
    }
    DWORD type = 0, size = 0;
    if (::RegQueryValueExW(sub.get(), ident.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw core::Error(core::FormatMessageText(L"Invalid data type for '%s'", ident));
    // Room for a terminator the stored data may lack.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(sub.get(), ident.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got)
        != ERROR_SUCCESS)
        return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw core::Error(core::FormatMessageText(L"Invalid data type for '%s'", ident));
    std::wstring text(buffer.data(), got / sizeof(wchar_t));
    if (const auto end = text.find(L'\0'); end != std::wstring::npos)
        text.resize(end);
    return text;
}

} // namespace sys
