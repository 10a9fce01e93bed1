#pragma once
// A registry key with sections (subkeys) holding string values, opened for
// one read or one write.
#include <windows.h>

#include <optional>
#include <string>

#include "system/unique_handle.h"

namespace sys {

// A registry key below a root key.
struct RegistryPath {
    HKEY root = HKEY_CURRENT_USER;
    std::wstring path;
};

class TRegIniFile {
public:
    // Opens root\path, creating it when missing; Opened() says whether it succeeded.
    static TRegIniFile Create(HKEY root, const std::wstring& path);
    // Opens root\path only when it exists.
    static TRegIniFile Open(HKEY root, const std::wstring& path);

    bool Opened() const { return static_cast<bool>(key_); }

    // Throws "Failed to create key <section>" or "Failed to set data for '<ident>'".
    void WriteString(const std::wstring& section, const std::wstring& ident, const std::wstring& value);
    // Nothing when the section or the value is missing; throws "Invalid data
    // type for '<ident>'" for a value that is not a string.
    std::optional<std::wstring> ReadString(const std::wstring& section, const std::wstring& ident);

private:
    UniqueRegKey key_;
};

} // namespace sys
