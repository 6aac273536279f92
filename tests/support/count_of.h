#pragma once
// How often a text holds another: a line a log or an error stream must hold
// once, not twice.

#include <string>

namespace Norvo::Test {

// Counts the occurrences of `needle` in `text`.
inline int countOf(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (auto pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1))
        ++n;
    return n;
}

} // namespace Norvo::Test
