/*
 * Provides the translated "Custom" and "Default" names from the "Preset" context, and an update
 * answer that serializes an empty change tree.
 */
#include "app/params/presets.h"

#include <QCoreApplication>

namespace Norvo::Params {

std::string customItemName() { return QCoreApplication::translate("Preset", "Custom").toStdString(); }

std::string defaultPresetName() { return QCoreApplication::translate("Preset", "Default").toStdString(); }

std::string noChanges(std::string_view valuesText)
{
    // The tree is discarded; only the reading matters.
    VRPC::deserialize(valuesText);
    return VRPC::serialize(VRPC::ParamTree());
}

} // namespace Norvo::Params
