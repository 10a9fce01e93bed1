#pragma once
// A failure that reaches the user: the exception carries the text the
// standard error report shows. No Windows header here: pure logic throws it too.
#include <exception>
#include <string>
#include <utility>

namespace core {

class Error : public std::exception {
public:
    explicit Error(std::wstring message) : message_(std::move(message)) {}
    const std::wstring& message() const noexcept { return message_; }
    const char* what() const noexcept override { return "Halvetor error"; }

private:
    std::wstring message_;
};

// Replaces the first "%s" of a message pattern with the argument.
inline std::wstring FormatMessageText(std::wstring pattern, const std::wstring& argument)
{
    if (const auto at = pattern.find(L"%s"); at != std::wstring::npos)
        pattern.replace(at, 2, argument);
    return pattern;
}

// The standard error report adds a full stop when the message has none.
inline std::wstring ErrorReportText(const std::wstring& message)
{
    if (!message.empty() && message.back() == L'.')
        return message;
    return message + L".";
}

} // namespace core
