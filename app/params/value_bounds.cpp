/*
 * Parses numbers without regard to the process locale and makes the slider, angle and checkbox
 * values of a table readable. usableValues walks the table's rows and uses hasEntry to tell a
 * missing entry from a present one before findOrAddParam creates it. It then keeps, bounds or
 * defaults each value through numberFromText and boundedNumber, and logs every replacement.
 */
#include "app/params/value_bounds.h"

#include "bridge/log.h"

#include <cerrno>
#include <cstddef>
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
    // The locale is created once, on the first call, and kept for the process. Because strtod_l
    // reads with it, a decimal-comma user locale cannot change how "1.5" parses.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool boundedKind(const ParamSpec& row) { return row.kind == ParamKind::Slider || row.kind == ParamKind::Angle; }

bool inRange(const ParamSpec& row, double value) { return value >= row.min && value <= row.max; }

// The entry of `id` the readers read (the first), or none.
bool hasEntry(const VRPC::ParamTree& values, int id)
{
    for (const auto& child : values)
        if (const auto childId = child.second.get_optional<int>("id"); childId && *childId == id)
            return true;
    return false;
}

} // namespace

std::optional<double> numberFromText(std::string_view text)
{
    const std::string copy(text);
    if (copy.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = ::strtod_l(copy.c_str(), &end, cLocale());
    // Rejects text where nothing was parsed and text with trailing characters; "12px", for
    // example, stops at 'p'.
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
    // Wraps by whole turns from min. With min 0, 370 gives fmod 10; -30 gives fmod -30, which
    // becomes -30 + 360 = 330.
    double turned = std::fmod(value - row.min, kTurn);
    if (turned < 0)
        turned += kTurn;
    return row.min + turned;
}

VRPC::ParamTree usableValues(const ParamTable& table, const VRPC::ParamTree& values)
{
    VRPC::ParamTree usable = values;
    for (std::size_t i = 0; i < table.rowCount; ++i) {
        const ParamSpec& row = table.rows[i];
        if (!boundedKind(row) && row.kind != ParamKind::Checkbox)
            continue;
        // Checked before findOrAddParam, which would add the entry and hide that it was missing.
        const bool missing = !hasEntry(usable, row.id);
        VRPC::ParamTree& entry = VRPC::findOrAddParam(usable, row.id); // the first, which the readers read
        const auto text = entry.get_optional<std::string>("value");
        if (row.kind == ParamKind::Checkbox) {
            // A checkbox value is kept only when the text exists and parses as a bool; anything
            // else is replaced by the row's default.
            if (text && entry.get_optional<bool>("value"))
                continue;
            entry.put("value", row.def != 0.0f);
        } else {
            const std::optional<double> number = text ? numberFromText(*text) : std::nullopt;
            const double value = number ? boundedNumber(row, *number) : double(row.def);
            // A number within the range, written as the reader reads it, stays.
            if (number && value == *number && entry.get_optional<float>("value"))
                continue;
            entry.put("value", value);
        }
        // Read back as the tree now stores it, for the log line.
        const std::string taken = entry.get<std::string>("value");
        if (missing)
            VRPC::warnLog("usableValues() : parameter %d missing, taken as %s\n", row.id, taken.c_str());
        else
            VRPC::traceLog("usableValues() : parameter %d: %s taken as %s\n", row.id,
                           text ? text->c_str() : "no value", taken.c_str());
    }
    return usable;
}

} // namespace Norvo::Params
