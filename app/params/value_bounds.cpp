#include "app/params/value_bounds.h"

#include "bridge/log.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace Norvo::Params {
namespace {

constexpr double kTurn = 360.0;

// The C locale, whatever the process's own is (Qt sets the user's).
locale_t cLocale()
{
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool boundedKind(const ParamSpec& row) { return row.kind == ParamKind::Slider || row.kind == ParamKind::Angle; }

bool inRange(const ParamSpec& row, double value) { return value >= row.min && value <= row.max; }

} // namespace

std::optional<double> numberFromText(std::string_view text)
{
    const std::string copy(text);
    if (copy.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = ::strtod_l(copy.c_str(), &end, cLocale());
    if (end == copy.c_str() || *end != '\0')
        return std::nullopt;
    return value; // ERANGE: already ±HUGE_VAL or a value near zero
}

double boundedNumber(const ParamSpec& row, double value)
{
    if (!boundedKind(row))
        return value;
    if (std::isnan(value))
        return row.def;
    if (inRange(row, value))
        return value;
    if (row.kind == ParamKind::Slider)
        return value < row.min ? row.min : row.max;
    if (std::isinf(value))
        return row.def;
    double turned = std::fmod(value - row.min, kTurn);
    if (turned < 0)
        turned += kTurn;
    return row.min + turned;
}

VRPC::ParamTree boundedValues(const ParamTable& table, const VRPC::ParamTree& values)
{
    VRPC::ParamTree bounded = values;
    for (auto& [key, entry] : bounded) {
        const auto id = entry.get_optional<int>("id");
        const ParamSpec* row = id ? table.find(*id) : nullptr;
        const auto text = entry.get_optional<std::string>("value");
        if (!row || !boundedKind(*row) || !text)
            continue;
        const std::optional<double> number = numberFromText(*text);
        if (!number || (!std::isnan(*number) && inRange(*row, *number)))
            continue;
        const double value = boundedNumber(*row, *number);
        VRPC::traceLog("boundedValues() : parameter %d: %s taken as %g\n", *id, text->c_str(), value);
        entry.put("value", value);
    }
    return bounded;
}

} // namespace Norvo::Params
