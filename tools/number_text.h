#pragma once
// Numbers as text on a command line and in a program's lines. Read: the
// whole text as one finite number of the type asked for; one too small for
// a floating type is its zero, with the sign ("-1e-999" is -0). Anything
// else is none (an empty text, anything after the number, "nan"), or a
// number beyond what the type holds ("1e999", "inf", "-inf", an integer past
// the type's range).

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include <locale.h>

namespace Norvo::Tools {

namespace Detail {

enum class NumberReading { Number, Beyond, None };

// A text from_chars found out of a floating type's range, read again:
// infinite when it is too large, else what it comes to (a zero with its
// sign). In the "C" locale whatever locale the program runs in, as
// from_chars reads.
template <typename T>
T outOfRange(std::string_view text)
{
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string whole(text);
    if constexpr (std::is_same_v<T, float>)
        return ::strtof_l(whole.c_str(), nullptr, c);
    else if constexpr (std::is_same_v<T, double>)
        return ::strtod_l(whole.c_str(), nullptr, c);
    else
        return ::strtold_l(whole.c_str(), nullptr, c);
}

template <typename T>
NumberReading readNumber(std::string_view text, T* value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    if (text.empty() || ptr != end)
        return NumberReading::None;
    if (ec == std::errc::result_out_of_range) {
        if constexpr (std::is_floating_point_v<T>) {
            *value = outOfRange<T>(text);
            return std::isinf(*value) ? NumberReading::Beyond : NumberReading::Number;
        }
        return NumberReading::Beyond;
    }
    if (ec != std::errc())
        return NumberReading::None;
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(*value))
            return NumberReading::None;
        if (std::isinf(*value))
            return NumberReading::Beyond;
    }
    return NumberReading::Number;
}

} // namespace Detail

// The number, or nothing when the text is none or one beyond the type.
template <typename T>
std::optional<T> numberIn(std::string_view text)
{
    T value{};
    if (Detail::readNumber(text, &value) != Detail::NumberReading::Number)
        return std::nullopt;
    return value;
}

// Whether the text is a number beyond what the type holds.
template <typename T>
bool numberBeyond(std::string_view text)
{
    T value{};
    return Detail::readNumber(text, &value) == Detail::NumberReading::Beyond;
}

// Written: as printf's "%g" writes it (200, -180, 0.3, 1e+300).
inline std::string numberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace Norvo::Tools
