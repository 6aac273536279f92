#pragma once
// Numbers given as text on a command line: the whole text read as one
// number of the type asked for, or nothing (an empty text, anything after
// the number, a number out of the type's range).

#include <charconv>
#include <optional>
#include <string_view>

namespace Norvo::Tools {

template <typename T>
std::optional<T> numberIn(std::string_view text)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace Norvo::Tools
