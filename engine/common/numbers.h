#pragma once
// Conversions of computed values to integers, safe for any input.

#include <cmath>
#include <cstdint>
#include <limits>

namespace Norvo::Detail {

// Truncation toward zero into int32, saturating; not-a-number gives 0.
inline int32_t truncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

} // namespace Norvo::Detail
