#include "kit/saved_registry.h"

#include <windows.h>

#include <sstream>

#include "kit/utf8.h"
#include "system/unique_handle.h"

namespace kit {

namespace {

// The first key of the path, from the top, that is not there; empty when all are.
std::wstring FirstMissingKey(const std::wstring& path)
{
    for (size_t end = 0; end != std::wstring::npos;) {
        end = path.find(L'\\', end + 1);
        const std::wstring upTo = path.substr(0, end);
        HKEY key = nullptr;
        const LSTATUS status = ::RegOpenKeyExW(HKEY_CURRENT_USER, upTo.c_str(), 0, KEY_READ, &key);
        sys::UniqueRegKey owned(key);
        if (status == ERROR_FILE_NOT_FOUND)
            return upTo;
    }
    return {};
}

std::string Hex(const std::vector<BYTE>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (BYTE b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::vector<BYTE> Bytes(const std::string& hex)
{
    std::vector<BYTE> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::wstring ErrorText(LSTATUS status)
{
    return L"error " + std::to_wstring(status);
}

// One guarded key as read back from the saved text.
struct Found {
    std::wstring key, value, missing;
    bool hasData = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

std::wstring PutBack(const Found& found)
{
    std::wstring trouble;
    const std::wstring where = L"HKCU\\" + found.key + (found.value.empty() ? L"" : L" " + found.value);
    if (found.hasData) {
        const LSTATUS status = ::RegSetKeyValueW(HKEY_CURRENT_USER, found.key.c_str(), found.value.c_str(), found.type,
                                                 found.data.data(), static_cast<DWORD>(found.data.size()));
        if (status != ERROR_SUCCESS)
            trouble += where + L": not written back (" + ErrorText(status) + L")\n";
    } else if (!found.value.empty()) {
        const LSTATUS status = ::RegDeleteKeyValueW(HKEY_CURRENT_USER, found.key.c_str(), found.value.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            trouble += where + L": not removed again (" + ErrorText(status) + L")\n";
    }
    if (!found.missing.empty()) {
        const LSTATUS status = ::RegDeleteTreeW(HKEY_CURRENT_USER, found.missing.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            trouble += L"HKCU\\" + found.missing + L": not removed again (" + ErrorText(status) + L")\n";
    }
    return trouble;
}

} // namespace

std::string SaveRegistry(const std::vector<Guarded>& guarded)
{
    std::string text;
    for (const Guarded& g : guarded) {
        text += "key " + Utf8(g.key) + "\nvalue " + Utf8(g.value) + "\n";
        const std::wstring missing = FirstMissingKey(g.key);
        if (!missing.empty())
            text += "missing " + Utf8(missing) + "\n";
        HKEY key = nullptr;
        if (!g.value.empty() && missing.empty()
            && ::RegOpenKeyExW(HKEY_CURRENT_USER, g.key.c_str(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
            sys::UniqueRegKey owned(key);
            DWORD type = REG_NONE, size = 0;
            if (::RegQueryValueExW(key, g.value.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
                std::vector<BYTE> data(size);
                if (::RegQueryValueExW(key, g.value.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
                    data.resize(size);
                    text += "data " + std::to_string(type) + " " + Hex(data) + "\n";
                }
            }
        }
        text += "end\n";
    }
    return text;
}

std::wstring PutBackRegistry(const std::string& saved)
{
    std::wstring trouble;
    std::istringstream lines(saved);
    Found found;
    for (std::string line; std::getline(lines, line);) {
        const size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (word == "key") {
            found = Found{};
            found.key = Wide(rest);
        } else if (word == "value") {
            found.value = Wide(rest);
        } else if (word == "missing") {
            found.missing = Wide(rest);
        } else if (word == "data") {
            const size_t split = rest.find(' ');
            found.hasData = true;
            found.type = static_cast<DWORD>(std::stoul(rest.substr(0, split)));
            found.data = Bytes(split == std::string::npos ? "" : rest.substr(split + 1));
        } else if (word == "end" && !found.key.empty()) {
            trouble += PutBack(found);
        }
    }
    return trouble;
}

bool ReadWholeFile(const std::wstring& path, std::string& contents)
{
    sys::UniqueHandle<sys::FileHandleTraits> file(::CreateFileW(path.c_str(), GENERIC_READ,
                                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                                nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return false;
    contents.clear();
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
        contents.append(buffer, read);
    return true;
}

bool WriteWholeFile(const std::wstring& path, const std::string& contents)
{
    sys::UniqueHandle<sys::FileHandleTraits> file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && ::WriteFile(file.get(), contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr)
           && written == contents.size() && ::FlushFileBuffers(file.get());
}

} // namespace kit
