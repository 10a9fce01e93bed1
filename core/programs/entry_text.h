#pragma once
// How a window becomes an entry of the program list. No Windows header here.
#include <string>

namespace core {

// The part of an image path after its last "\" or ":" (the whole text when
// neither occurs).
std::wstring FileNamePart(const std::wstring& path);

// "title (file.exe)"; a process whose path can't be read gives "title ()".
std::wstring EntryText(const std::wstring& title, const std::wstring& imagePath);

} // namespace core
