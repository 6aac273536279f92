#pragma once
// A --time-limit value on a host's command line, read alike by every host.

#include "tools/number_text.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <string>

namespace Norvo::Tools {

// The longest time limit: a host's clock counts the time since its start in
// its own steps, which the limit is compared in.
constexpr std::chrono::milliseconds kLongestTimeLimit =
    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::duration::max());

// Seconds as a host's lines write them (0.3, 20).
inline std::string secondsText(std::chrono::milliseconds time) { return numberText(double(time.count()) / 1000.0); }

// The time limit a --time-limit value gives: a number of seconds from 0.001
// to kLongestTimeLimit, in whole milliseconds; nothing for any other value
// (it would stop the host at once), which is refused with timeLimitWanted().
inline std::optional<std::chrono::milliseconds> timeLimitIn(const std::string& text)
{
    const auto seconds = numberIn<double>(text);
    if (!seconds)
        return std::nullopt;
    const double milliseconds = *seconds * 1000;
    if (!(milliseconds >= 1 && milliseconds <= double(kLongestTimeLimit.count())))
        return std::nullopt;
    return std::chrono::milliseconds(std::llround(milliseconds));
}

// What a --time-limit value must be, in words.
inline std::string timeLimitWanted()
{
    return "give a number of seconds from 0.001 to " + secondsText(kLongestTimeLimit);
}

} // namespace Norvo::Tools
