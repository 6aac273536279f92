#include "app/params/value_slots.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Norvo::Params {

namespace {

int32_t saturate(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

int32_t truncToInt(double value) { return saturate(std::trunc(value)); }

int32_t roundToInt(double value) { return saturate(std::round(value)); }

float presetNumber(std::string_view text)
{
    // Read in double precision so that a number beyond float's range still
    // counts as a number (it becomes infinite and saturates later).
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return 0.0f;
    return static_cast<float>(value);
}

} // namespace Norvo::Params
