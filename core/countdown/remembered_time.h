#pragma once
// Where the time of the last countdown is stored, and the default used
// before anything was stored.

namespace core {

// Under HKEY_CURRENT_USER: the key, its subkey and the string value in it.
inline constexpr wchar_t kRememberedTimePath[] = L"Software\\Dravelo\\Halvetor";
inline constexpr wchar_t kRememberedTimeSection[] = L"Cas";
inline constexpr wchar_t kRememberedTimeValue[] = L"Hodnota";

inline constexpr wchar_t kDefaultCountdownTime[] = L"0:01:00";

} // namespace core
