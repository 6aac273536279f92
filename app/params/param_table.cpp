/*
 * Looks up parameter rows by id and turns a ParamTable into the labels, ranges and description
 * tree sent to the host. paramName translates a row's name, and paramRange gives a row's bounds
 * and default. The add helpers wrap the VRPC builders with the supervise flag, passing the row
 * default as both value and default. describeParams walks the rows in table order and adds one
 * node per row, except Reserved rows, which get none.
 */
#include "app/params/param_table.h"

#include <QCoreApplication>

namespace Norvo::Params {

namespace {

// The range for an unknown id or a non-numeric row: 0 to 100 with a default of 0.
constexpr ParamRangeRow kOtherRange{0, 100, 0.0f, 100.0f, 0.0f};

} // namespace

const ParamSpec* ParamTable::find(int id) const
{
    // A linear scan, so with duplicate ids the first row wins.
    for (std::size_t i = 0; i < rowCount; ++i)
        if (rows[i].id == id)
            return &rows[i];
    return nullptr;
}

QString paramName(const ParamTable& table, int id)
{
    const ParamSpec* spec = table.find(id);
    // EndGroup rows have no name, so they and unknown ids give an empty label.
    if (!spec || !spec->name)
        return QString();
    // The preset row uses the "Preset" context, matching its QT_TRANSLATE_NOOP. For example, id 31
    // in the artistic table is looked up under "Preset", not "Artistic".
    const char* context = id == table.presetId ? "Preset" : table.context;
    return QCoreApplication::translate(context, spec->name);
}

std::string paramLabelUtf8(const ParamTable& table, int id)
{
    // QString::toStdString converts the label to UTF-8.
    return paramName(table, id).toStdString();
}

ParamRangeRow paramRange(const ParamTable& table, int id)
{
    const ParamSpec* spec = table.find(id);
    // Reserved rows keep their own range. For example, classic id 20 gives 0 to 100 with a default
    // of 0, even though it is never described.
    if (!spec || (spec->kind != ParamKind::Slider && spec->kind != ParamKind::Angle
                  && spec->kind != ParamKind::Reserved))
        return kOtherRange;
    // For example, the artistic Radius row gives {1, 10, 1.0, 10.0, 3}.
    return {spec->min, spec->max, float(spec->min), float(spec->max), spec->def};
}

void addArtisticAngle(const ParamTable& table, VRPC::ParamTree& desc, int id)
{
    const float def = paramRange(table, id).def;
    VRPC::addAngleParam(desc, id, paramLabelUtf8(table, id), VRPC::ParamSupervise, def, def);
}

void addArtisticSlider(const ParamTable& table, VRPC::ParamTree& desc, int id)
{
    const ParamRangeRow range = paramRange(table, id);
    // The default is truncated to an int: 3.0 becomes 3.
    const int def = static_cast<int>(range.def);
    VRPC::addSliderParam(desc, id, paramLabelUtf8(table, id), def, def, range.sliderMin,
                         range.sliderMax, VRPC::ParamSupervise);
}

void addArtisticStartGroup(const ParamTable& table, VRPC::ParamTree& desc, int id)
{
    VRPC::addStartGroupParam(desc, id, paramLabelUtf8(table, id));
}

void addArtisticCheckbox(const ParamTable& table, VRPC::ParamTree& desc, int id, bool def)
{
    VRPC::addCheckboxParam(desc, id, paramLabelUtf8(table, id), def, def, VRPC::ParamSupervise);
}

VRPC::ParamTree describeParams(const ParamTable& table, const std::string& presetItems)
{
    VRPC::ParamTree desc;
    for (std::size_t i = 0; i < table.rowCount; ++i) {
        const ParamSpec& row = table.rows[i];
        switch (row.kind) {
        case ParamKind::Combobox: {
            // The combobox default and items go out together; the items are presetItems, built by
            // the caller.
            const int def = static_cast<int>(row.def);
            VRPC::addComboboxParam(desc, row.id, paramLabelUtf8(table, row.id), def, def, presetItems,
                                   VRPC::ParamSupervise);
            break;
        }
        case ParamKind::StartGroup:
            addArtisticStartGroup(table, desc, row.id);
            break;
        case ParamKind::EndGroup:
            VRPC::addEndGroupParam(desc, row.id);
            break;
        case ParamKind::Checkbox:
            // Any non-zero default starts the checkbox checked. For example, Pre-Blur Image with a
            // default of 1 gives true.
            addArtisticCheckbox(table, desc, row.id, row.def != 0.0f);
            break;
        case ParamKind::Slider:
            addArtisticSlider(table, desc, row.id);
            break;
        case ParamKind::Angle:
            addArtisticAngle(table, desc, row.id);
            break;
        case ParamKind::Reserved:
            break;
        }
    }
    return desc;
}

} // namespace Norvo::Params
